/*
 * Shows one invitation as a web page whose address ends in the invitation's id, so the id must be
 * set before the page is asked for. When the page reports the invitation ignored, the dispatch
 * table leads to _webActionIgnoreInvite, which marks the list below as stale and pops this screen.
 */
#include "OFViewInviteController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFInvitationsController.h"
#include "UIKit/UINavigationController.h"

NS_IMPLEMENT_CLASS(OFViewInviteController, OFWebViewController,
    cls.method("setResourceId:", &OFViewInviteController::setResourceId);
    cls.method("_webActionIgnoreInvite:", &OFViewInviteController::_webActionIgnoreInvite);
)

namespace {
// The controller just below `controller` on its stack; nullptr when it is
// the first or not on the stack.
UIViewController* previousViewController(UINavigationController* navigation, UIViewController* controller) {
    if (!navigation) return nullptr;
    const std::vector<UIViewController*> stack = navigation->viewControllers();
    // Starting at 1 keeps stack[i - 1] in range; the root screen has nothing below it and falls
    // through to nullptr.
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i] == controller) return stack[i - 1];
    return nullptr;
}
}  // namespace

OFViewInviteController* OFViewInviteController::viewInviteControllerWithInviteId(const std::string& inviteId) {
    auto* screen = dynamic_cast<OFViewInviteController*>(OFControllerLoaderObjC::loader()->load("ViewInvite"));
    if (screen) screen->setResourceId(inviteId);
    return screen;
}

std::string OFViewInviteController::getAction() { return NSFormat("client_webviews/invites/%@", mResourceId); }

NSDictionary* OFViewInviteController::getDispatchDictionary() {
    NSMutableDictionary* dispatch = NSMutableDictionary::dictionaryWithCapacity(4);
    // The base class's actions go in first, so the page keeps them and this screen adds its own.
    dispatch->addEntriesFromDictionary(OFWebViewController::getDispatchDictionary());
    dispatch->setObject(NSString::stringWithString("_webActionIgnoreInvite:"), "ignoreInvite");
    return dispatch;
}

bool OFViewInviteController::_webActionIgnoreInvite(NSArray*) {
    UINavigationController* navigation = navigationController();
    // The list is looked up before the pop: once off the stack, this screen could no longer find
    // what was below it.
    if (auto* list = dynamic_cast<OFInvitationsController*>(previousViewController(navigation, this)))
        list->notifyInviteIgnored(mResourceId);
    if (navigation) navigation->popViewControllerAnimated(true);
    return true;
}
