/*
 * Carries out the client's dashboard requests on the concrete screen classes. Callers hand in
 * base-class pointers, which are narrowed by dynamic_cast or by class name; a null or a mismatch
 * typically ends in a no-op or an empty result. One static object, to which this class adds no
 * fields, serves the requests, so the state they change lives in the screens. Calls that name a
 * tab load the dashboard's view first, because the tabs are read from a file at that moment. The
 * later functions build screens: some are returned for the caller to show, others are presented
 * here as modals.
 */
#include "OFDashboardScreensUI.h"

#include "OFSelectInviteTypeController.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeToUser.h"
#include "OFCompletedChallengeHeaderController.h"
#include "OFSendChallengeController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"

#include "OFControllerLoaderObjC.h"
#include "OFConversationController.h"
#include "OFSendSocialNotificationController.h"

#include "OFDeadEndErrorController.h"
#include "OFFramedNavigationController.h"
#include "OFGameProfileController.h"
#include "OFIntroNavigationController.h"
#include "OFRootController.h"
#include "OFServerMaintenanceNoticeController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTableControllerHelper.h"
#include "OFTabbedDashboardController.h"
#include "OFUserRivorApprovalController.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

namespace {
// The function-local static is made on the first call, so it is ready even when the load-time
// registration below runs before other statics. Both registration paths hand over this same
// object.
OFDashboardScreensUI& instance() {
    static OFDashboardScreensUI screens;
    return screens;
}

// Wherever this library is linked in, the client can open the dashboard.
// (The login screens wait for install(): the client's own statics may not
// be made yet while this library's are.)
[[maybe_unused]] const bool g_dashboardScreensInstalled = (OFDashboardScreens::install(&instance()), true);

// By name: the game's page answers refreshView whichever screen family holds it.
bool isScreenKindOfClassNamed(UIViewController* c, const char* name) {
    // Starts at the object's own class and climbs the superclass chain, so a subclass of the named
    // class matches too. The climb ends when a class has no superclass.
    for (NSClass* k = c->getClass(); k; k = k->superclass())
        if (k->name() == name) return true;
    return false;
}

// A null pointer and a controller of another class both come out as null, so the callers need just
// one check.
OFRootController* asRoot(UIViewController* c) { return dynamic_cast<OFRootController*>(c); }
OFTabbedDashboardController* asDashboard(UIViewController* c) { return dynamic_cast<OFTabbedDashboardController*>(c); }
}  // namespace

void OFDashboardScreensUI::install() {
    // Registers the same object that the load-time initialiser registers, so running both leaves
    // one instance in place. The approval prompt below is set up by this call alone, not by the
    // initialiser.
    OFDashboardScreens::install(&instance());
    // The approval prompt is this library's screen too.
    OFUserRivorApprovalController::install();
}

void OFDashboardScreensUI::showController(UIViewController* root, UIViewController* controller) {
    if (OFRootController* r = asRoot(root)) r->showController(controller);
}

void OFDashboardScreensUI::hideController(UIViewController* root) {
    if (OFRootController* r = asRoot(root)) r->hideController();
}

void OFDashboardScreensUI::setTransitions(UIViewController* root, const std::string& in, const std::string& out) {
    if (OFRootController* r = asRoot(root)) {
        r->setTransitionIn(in);
        r->setTransitionOut(out);
    }
}

void OFDashboardScreensUI::cleanupSubviews(UIViewController* root) {
    if (OFRootController* r = asRoot(root)) r->cleanupSubviews();
}

UIViewController* OFDashboardScreensUI::contentController(UIViewController* root) {
    OFRootController* r = asRoot(root);
    return r ? r->contentController() : nullptr;
}

// Differs from the other root calls: a controller that is not an OFRootController is still asked
// for its own modal through the base class. Null comes back for a null root.
UIViewController* OFDashboardScreensUI::modalController(UIViewController* root) {
    if (OFRootController* r = asRoot(root)) return r->modalViewController();
    return root ? root->modalViewController() : nullptr;
}

UIView* OFDashboardScreensUI::bgDropShadow(UIViewController* root) {
    OFRootController* r = asRoot(root);
    return r ? r->bgDropShadow() : nullptr;
}

bool OFDashboardScreensUI::isTabbedDashboard(UIViewController* controller) { return asDashboard(controller) != nullptr; }

// An empty string is the answer for a controller that is not a tabbed dashboard. Asking has a side
// effect: the dashboard's view is loaded if it was not yet.
std::string OFDashboardScreensUI::defaultTab(UIViewController* dashboard) {
    OFTabbedDashboardController* d = asDashboard(dashboard);
    if (!d) return std::string();
    d->view();  // the tab file names it, read when the view loads
    return d->defaultTab();
}

std::string OFDashboardScreensUI::offlineTab(UIViewController* dashboard) {
    OFTabbedDashboardController* d = asDashboard(dashboard);
    if (!d) return std::string();
    d->view();  // the tab file names it, read when the view loads
    return d->offlineTab();
}

UINavigationController* OFDashboardScreensUI::showTab(UIViewController* dashboard, const std::string& name) {
    OFTabbedDashboardController* d = asDashboard(dashboard);
    if (!d) return nullptr;
    d->view();  // the tabs are read when the view loads
    d->showTabViewControllerNamed(name);
    // Read after the switch, so the caller gets the navigation of whichever tab is selected now.
    // It is null when that tab's controller is not a UINavigationController.
    return selectedNavigationController(d);
}

UINavigationController* OFDashboardScreensUI::selectedNavigationController(UIViewController* dashboard) {
    OFTabbedDashboardController* d = asDashboard(dashboard);
    // This one does not load the view, so a dashboard that has no tab bar yet answers null. The
    // cast also turns a missing selection into null.
    if (!d || !d->tabBar()) return nullptr;
    return dynamic_cast<UINavigationController*>(d->tabBar()->selectedViewController());
}

void OFDashboardScreensUI::setOnlineMode(UIViewController* dashboard) {
    // The cast result is passed on without a check here, so the static method receives null when
    // the controller is not a tabbed dashboard.
    OFTabbedDashboardController::setOnlineMode(asDashboard(dashboard));
}

void OFDashboardScreensUI::setOfflineMode(UIViewController* dashboard) {
    OFTabbedDashboardController::setOfflineMode(asDashboard(dashboard));
}

void OFDashboardScreensUI::showTabAtRoot(UIViewController* dashboard, const std::string& name) {
    OFTabbedDashboardController* d = asDashboard(dashboard);
    if (!d) return;
    d->view();
    // The extra true is what sets this apart from showTab, which leaves that argument at its
    // default. Nothing is returned, so a caller that needs the navigation asks for it separately.
    d->showTabViewControllerNamed(name, true);
}

void OFDashboardScreensUI::refreshGameProfile(UIViewController* dashboard) {
    UINavigationController* nav = selectedNavigationController(dashboard);
    // Looks only at the top screen of the selected tab. A game page lower in the stack or in
    // another tab is left as it is.
    UIViewController* top = nav ? nav->topViewController() : nullptr;
    SEL refresh = sel("refreshView");
    // The selector is sent by name, with no compile-time check, so the object is asked first
    // whether it answers it.
    if (top && isScreenKindOfClassNamed(top, "OFGameProfileController") && top->respondsToSelector(refresh))
        top->performSelector(refresh);
}

void OFDashboardScreensUI::reloadInactiveTabs(UIViewController* dashboard) {
    OFTabbedDashboardController* d = asDashboard(dashboard);
    if (!d || !d->tabBar()) return;
    UIViewController* selected = d->tabBar()->selectedViewController();
    // Example: of three navigation tabs the second is selected with three pages open. The first
    // and third go back to their root page, and a table list there reloads; the second keeps its
    // three pages. Tabs whose controller is not a navigation are skipped.
    for (const auto& item : d->tabBar()->items()) {
        auto* nav = dynamic_cast<UINavigationController*>(item->viewController());
        if (!nav) continue;
        if (nav != selected) {
            // The pop comes before topViewController is read, so the list reloaded is the root one
            // and not a page about to go. It is not animated because the tab is out of sight.
            nav->popToRootViewControllerAnimated(false);
            if (auto* list = dynamic_cast<OFTableControllerHelper*>(nav->topViewController())) list->reloadDataFromServer();
        }
        // Outside the test above on purpose: the selected tab keeps its pages, but its frame has
        // to show the fresh profile as well.
        if (auto* framed = dynamic_cast<OFFramedNavigationController*>(nav)) framed->refreshProfile();
    }
}

void OFDashboardScreensUI::prepareGameProfilePush(UINavigationController* nav, UIViewController* controller) {
    // The same local game info goes to the frame and to the page, so the two agree on the game.
    // With a navigation that is not framed, only the page receives it.
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(nav)) framed->changeGameContext(local);
    OFGameProfileController::setPushControllerData(controller, local);
}

void OFDashboardScreensUI::showGameProfile(const std::string& clientApplicationId) {
    OFGameProfileController::showGameProfileWithClientApplicationId(clientApplicationId);
}

bool OFDashboardScreensUI::openInviteFlowAsModal(const std::string& inviteIdentifier) {
    OFSelectInviteTypeController* flow = OFSelectInviteTypeController::inviteTypeControllerWithInviteIdentifier(inviteIdentifier);
    // False means no flow could be made and nothing was opened. True says only that the flow was
    // asked to open.
    if (!flow) return false;
    flow->openAsModal();
    return true;
}

namespace {
// The screen titled, with a close button to its cancel, inside a framed
// navigation of its own as the dashboard's modal.
bool presentChallengeScreen(UIViewController* screen, const std::string& title) {
    // Accepts null so that a screen that failed to load becomes a plain false for the caller.
    if (!screen) return false;
    screen->setTitle(title);
    // The screen itself is the button's target, so a screen given to this helper has to answer the
    // "cancel" selector.
    screen->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::titled("Close", UIBarButtonItemStyleBordered, screen, sel("cancel")));
    // Autoreleased, so the navigation outlives this call only through whoever presents and keeps
    // it. An initialiser that returns null ends in false below, with nothing presented.
    auto* framed = NSMakeAutoreleased<OFFramedNavigationController>(
        [screen](OFFramedNavigationController* n) { return n->initWithRootViewController(screen); });
    if (!framed) return false;
    VuzoVedev::presentRootControllerWithModal(framed);
    return true;
}
}  // namespace

bool OFDashboardScreensUI::openSendChallengeModal(const std::string& definitionId, const std::string& text,
                                                  NSData* data) {
    auto* send = dynamic_cast<OFSendChallengeController*>(OFControllerLoaderObjC::loader()->load("SendChallenge"));
    if (!send) return false;
    // The fields are filled before the screen is presented, since presenting can load its view.
    // isCompleted is false here for a fresh challenge; the re-challenge below sets it to true.
    send->setChallengeDefinitionId(definitionId);
    send->setChallengeText(text);
    send->setChallengeData(data);
    send->setIsCompleted(false);
    return presentChallengeScreen(send, "Challenge Friends");
}

bool OFDashboardScreensUI::openChallengeCompletedModal(OFChallengeToUser* record, NSData* resultData,
                                                       const std::string& reChallengeDescription) {
    if (!record) return false;
    OFChallenge* challenge = record->getChallenge();
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    // The send screen comes up again only if the definition allows several attempts and the
    // recipient won. Other cases, a record without challenge or definition among them, go on to
    // the completed screen. Example: a multi-attempt challenge with a different result shows
    // "CompletedChallengeHeader".
    if (definition && definition->multiAttempt() && record->result() == kChallengeResultRecipientWon) {
        auto* send = dynamic_cast<OFSendChallengeController*>(OFControllerLoaderObjC::loader()->load("SendChallenge"));
        // A failed load ends the call with false; it does not fall through to the completed
        // screen.
        if (!send) return false;
        send->setChallengeDefinitionId(definition->resourceId());
        send->setChallengeText(reChallengeDescription);
        send->setResultData(resultData);
        send->setUserChallenge(record);
        send->setIsCompleted(true);
        return presentChallengeScreen(send, "Challenge Result");
    }
    auto* completed = dynamic_cast<OFCompletedChallengeHeaderController*>(
        OFControllerLoaderObjC::loader()->load("CompletedChallengeHeader"));
    if (!completed) return false;
    completed->setSendChallengeController(nullptr);
    completed->setChallenge(record);
    return presentChallengeScreen(completed, "Challenge Result");
}

UIViewController* OFDashboardScreensUI::newConversation(OFUser* user, const std::string& initialText) {
    return OFConversationController::conversationWithId("", user, initialText);
}

UIViewController* OFDashboardScreensUI::socialPost(const std::string& text, const std::string& originalMessage,
                                                   const std::string& imageName, const std::string& linkedUrl,
                                                   const std::string& gameIconUrl) {
    auto* post = dynamic_cast<OFSendSocialNotificationController*>(
        OFControllerLoaderObjC::loader()->load("SendSocialNotification"));
    if (!post) return nullptr;
    post->setPrepopulatedText(text, originalMessage);
    // A named image wins over the game's icon. With an empty imageName the post gets the
    // "game_icon" type and gameIconUrl instead; linkedUrl goes along in both cases.
    if (!imageName.empty()) {
        post->setImageName(imageName, linkedUrl);
    } else {
        post->setImageType("achievement_definitions", "game_icon", linkedUrl);
        post->setImageUrl(gameIconUrl, "");
    }
    post->setDismissDashboardWhenSent(true);
    return post;
}

void OFDashboardScreensUI::showWaitingWebApproval(UIViewController* introContainer) {
    auto* intro = dynamic_cast<OFIntroNavigationController*>(introContainer);
    UINavigationController* nav = intro ? intro->navController() : nullptr;
    // The empty check has to come before index 0 is read. The approval page is looked for at the
    // bottom of the intro stack, not at its top.
    if (!nav || nav->viewControllers().empty()) return;
    // By name: the web screens are left out of builds without a web engine.
    UIViewController* first = nav->viewControllers()[0];
    SEL show = sel("show");
    if (isScreenKindOfClassNamed(first, "OFWebApprovalController") && first->respondsToSelector(show))
        first->performSelector(show);
}

UIViewController* OFDashboardScreensUI::deadEndError(const std::string& message, bool withOfflineButton) {
    if (withOfflineButton) return OFDeadEndErrorController::deadEndErrorWithMessageAndOfflineButton(message);
    return OFDeadEndErrorController::deadEndErrorWithMessage(message);
}

UIViewController* OFDashboardScreensUI::maintenanceNotice(const NSData* html) {
    return OFServerMaintenanceNoticeController::maintenanceControllerWithHtmlData(html);
}

bool OFDashboardScreensUI::isErrorScreen(UIViewController* controller) {
    return dynamic_cast<OFDeadEndErrorController*>(controller) != nullptr;
}
