/*
 * Lists the threads of one forum topic, page by page, and leads on to a thread or to the form for
 * a new one. The topic comes either from threadBrowser or, as an id and a title, through
 * customLoader, and must be set before the list loads or appears: the requests, the title and the
 * compose button all depend on it. Tapping a thread pushes its view, and _post pushes the form.
 */
#include "OFForumThreadListController.h"

#include "Foundation/NSDictionary.h"
#include "OFControllerLoaderObjC.h"
#include "OFForumService.h"
#include "OFForumThread.h"
#include "OFForumThreadViewController.h"
#include "OFForumTopic.h"
#include "OFPostNewMessage.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"

// The button made in viewWillAppear finds its action under the name "_post", so the two strings
// must stay the same.
NS_IMPLEMENT_CLASS(OFForumThreadListController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFForumThreadListController::customLoader);
    cls.method("_post", &OFForumThreadListController::_post);
)

OFForumThreadListController* OFForumThreadListController::threadBrowser(OFForumTopic* topic) {
    // The result is null when the loader yields nothing or a controller of another class, so
    // callers must check it.
    auto* list = dynamic_cast<OFForumThreadListController*>(OFControllerLoaderObjC::loader()->load("ForumThreadList"));
    if (list) list->setTopic(topic);
    return list;
}

void OFForumThreadListController::customLoader(NSObject* params) {
    auto* dictionary = dynamic_cast<NSDictionary*>(params);
    // Without a topic_id the list keeps the topic it had, or none.
    if (!dictionary || !dictionary->objectForKey("topic_id")) return;
    // This topic carries just the id and the title, which is all that the requests and the
    // navigation bar here read from it.
    OFForumTopic* topic = NSMakeAutoreleased<OFForumTopic>(
        [&](OFForumTopic* t) { return t->initWithId(dictionary->stringForKey("topic_id")); });
    topic->setTitle(dictionary->stringForKey("topic_title"));
    setTopic(topic);
}

void OFForumThreadListController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFForumThread::staticClass()] = "ForumThread";
}

NSObject* OFForumThreadListController::getService() { return OFForumService::sharedInstance(); }

// A plain load is the same request as page 1; pages count from 1.
void OFForumThreadListController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFForumThreadListController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    // With no topic the request still goes out, with an empty id.
    OFForumService::getThreadsForTopic(mTopic ? mTopic->resourceId() : std::string(), static_cast<int>(page), success,
                                       failure);
}

void OFForumThreadListController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* thread = dynamic_cast<OFForumThread*>(resource);
    UINavigationController* navigation = navigationController();
    if (!thread || !navigation) return;
    if (OFForumThreadViewController* view = OFForumThreadViewController::threadView(thread, mTopic))
        navigation->pushViewController(view, true);
}

void OFForumThreadListController::viewWillAppear(bool animated) {
    setTitle(mTopic ? mTopic->title() : std::string());
    // Set anew on each appearance, so the button follows the current topic and goes away when
    // there is no topic id.
    navigationItem()->setRightBarButtonItem(
        hasTopicId() ? UIBarButtonItem::systemItem(UIBarButtonSystemItemCompose, this, sel("_post")) : nullptr);
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFForumThreadListController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // The refresh it asked for has been made.
    mJustPostedNewThread = false;
}

void OFForumThreadListController::_post() {
    if (!hasTopicId()) return;
    UINavigationController* navigation = navigationController();
    OFPostNewMessage* form = OFPostNewMessage::postNewMessageInTopic(mTopic);
    if (!navigation || !form) return;
    // Set once both the form and the navigation controller are there, so a failed attempt leaves
    // the flag alone. It marks that the form was opened, not that a thread was sent, and it lasts
    // until this list has appeared again.
    mJustPostedNewThread = true;
    navigation->pushViewController(form, true);
}
