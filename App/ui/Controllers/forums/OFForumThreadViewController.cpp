/*
 * Shows one thread's posts and lets the player reply, subscribe or open an author's profile.
 * threadView or customLoader supplies the thread and topic, and the doIndexAction methods ask
 * OFForumService for the posts. A tap on the star runs _subscribe, whose answer comes back later
 * in _subscribeSuccess or _subscribeFailure, with mSubscribing carrying the earlier state across.
 * The star's look is derived from mThread, so setThread, setSubscribeButton, viewWillAppear and a
 * successful answer each refresh it.
 */
#include "OFForumThreadViewController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFForumPost.h"
#include "OFForumService.h"
#include "OFForumThread.h"
#include "OFForumTopic.h"
#include "OFFramedNavigationController.h"
#include "OFImageLoader.h"
#include "OFInvocation.h"
#include "OFPostNewMessage.h"
#include "OFProfileController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

// The reply button and the invocations below reach their methods by selector, so a name changed
// here must change in the matching sel() call too.
NS_IMPLEMENT_CLASS(OFForumThreadViewController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFForumThreadViewController::customLoader);
    cls.method("setSubscribeButton:", &OFForumThreadViewController::setSubscribeButton);
    cls.method("subscribeButton", &OFForumThreadViewController::subscribeButton);
    cls.method("_reply", &OFForumThreadViewController::_reply);
    cls.method("_subscribe", &OFForumThreadViewController::_subscribe);
    cls.method("_subscribeSuccess", &OFForumThreadViewController::_subscribeSuccess);
    cls.method("_subscribeFailure", &OFForumThreadViewController::_subscribeFailure);
)

OFForumThreadViewController* OFForumThreadViewController::threadView(OFForumThread* thread, OFForumTopic* topic) {
    // The cast gives null when the loaded controller is null or of another class, and the caller
    // then gets null.
    auto* view = dynamic_cast<OFForumThreadViewController*>(OFControllerLoaderObjC::loader()->load("ForumThreadView"));
    if (!view) return nullptr;
    view->setThread(thread);
    view->setTopic(topic);
    return view;
}

// With a null thread the old title and star stay as they are, since the method returns before
// touching them.
void OFForumThreadViewController::setThread(OFForumThread* thread) {
    mThread = thread;
    if (!thread) return;
    setTitle(thread->title());
    setSubscribeButtonForSubscriptionStatus();
}

// Button and thread can arrive in either order: whichever comes second finds the other in place
// and brings the star up to date.
void OFForumThreadViewController::setSubscribeButton(UIButton* button) {
    mSubscribeButton = button;
    setSubscribeButtonForSubscriptionStatus();
}

void OFForumThreadViewController::customLoader(NSObject* params) {
    auto* dictionary = dynamic_cast<NSDictionary*>(params);
    if (!dictionary) return;
    // Both ids are optional: without "topic_id" the topic already set stays, and without
    // "thread_id" so does the thread. "thread_title" is read only together with "thread_id".
    if (dictionary->objectForKey("topic_id")) {
        const std::string id = dictionary->stringForKey("topic_id");
        setTopic(NSMakeAutoreleased<OFForumTopic>([&](OFForumTopic* t) { return t->initWithId(id); }));
    }
    if (dictionary->objectForKey("thread_id")) {
        const std::string id = dictionary->stringForKey("thread_id");
        OFForumThread* thread = NSMakeAutoreleased<OFForumThread>([&](OFForumThread* t) { return t->initWithId(id); });
        // The title goes in before setThread, which reads it for the screen's own title at once.
        thread->setTitle(dictionary->stringForKey("thread_title"));
        setThread(thread);
    }
}

void OFForumThreadViewController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFForumPost::staticClass()] = "ForumPost";
}

NSObject* OFForumThreadViewController::getService() { return OFForumService::sharedInstance(); }

void OFForumThreadViewController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    // The first load is page 1, so pages count from one, not zero.
    doIndexActionWithPage(1, success, failure);
}

void OFForumThreadViewController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    // Without a thread the request still goes to the service, with an empty id.
    OFForumService::getPostsForThread(mThread ? mThread->resourceId() : std::string(), static_cast<int>(page), success,
                                      failure);
}

std::string OFForumThreadViewController::getLeadingCellControllerNameForSection(OFTableSectionDescription*) {
    return "ForumSubscribeButton";
}

void OFForumThreadViewController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* post = dynamic_cast<OFForumPost*>(resource);
    if (!post) return;
    UINavigationController* navigation = VuzoVedev::getActiveNavigationController();
    if (!navigation) return;
    OFProfileController* profile = OFProfileController::getProfileControllerForUser(post->author(), navigation);
    if (!profile) return;
    // Both are set before the push, so the profile already has the post and this screen when it
    // appears.
    profile->setReportUserForumPost(post);
    profile->setForumThreadView(this);
    // A framed navigation controller is also given the post's author with the push; any other kind
    // gets the plain push.
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(navigation))
        framed->pushViewController(profile, true, post->author());
    else
        navigation->pushViewController(profile, true);
}

void OFForumThreadViewController::viewWillAppear(bool animated) {
    if (mThread) setTitle(mThread->title());
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // Three cases: an open thread gets the reply button, a locked one has it cleared, and with
    // mHideSubscribeAndReplyButtons set the right button is left untouched. A missing thread
    // counts as open.
    if (!mHideSubscribeAndReplyButtons && !(mThread && mThread->isLocked())) {
        UIBarButtonItem* reply = NSMakeAutoreleased<UIBarButtonItem>([&](UIBarButtonItem* item) {
            return item->initWithImage(OFImageLoader::loadImage("OFButtonReplyToThread.png"), UIBarButtonItemStylePlain,
                                       this, sel("_reply"));
        });
        navigationItem()->setRightBarButtonItem(reply);
    } else if (!mHideSubscribeAndReplyButtons) {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
    setSubscribeButtonForSubscriptionStatus();
}

void OFForumThreadViewController::_reply() {
    // The button is only brought up to date in viewWillAppear, so the lock is checked again at the
    // tap.
    if (mThread && mThread->isLocked()) {
        UIAlertView::alertWithTitle("Thread is Locked", "Cannot post in thread. It is locked.", nullptr, "Ok", {})->show();
        return;
    }
    UINavigationController* navigation = navigationController();
    OFPostNewMessage* form = OFPostNewMessage::postNewMessageInThread(mThread, mTopic);
    if (navigation && form) navigation->pushViewController(form, true);
}

void OFForumThreadViewController::_subscribe() {
    if (!mThread) return;
    showLoadingScreen();
    // Holds the state before the request, not the one asked for: true means an unsubscribe is
    // running. Both answers read it, so it must be set before the call goes out.
    mSubscribing = mThread->isSubscribed();
    OFInvocation* success = OFInvocation::invocationForTarget(this, sel("_subscribeSuccess"));
    OFInvocation* failure = OFInvocation::invocationForTarget(this, sel("_subscribeFailure"));
    const std::string topicId = mTopic ? mTopic->resourceId() : std::string();
    // A refusal is told by this screen's own alert alone.
    if (mSubscribing)
        OFForumService::unsubscribeFromThread(mThread->resourceId(), topicId, success, failure, true);
    else
        OFForumService::subscribeToThread(mThread->resourceId(), topicId, success, failure, true);
}

bool OFForumThreadViewController::isInStack() const {
    UINavigationController* navigation = navigationController();
    if (!navigation) return false;
    // Any position counts, not just the top: with a profile pushed over it, this screen still
    // handles its answers.
    for (UIViewController* c : navigation->viewControllers())
        if (c == this) return true;
    return false;
}

void OFForumThreadViewController::_subscribeSuccess() {
    // The thread is shared with the list it came from, which shows the star:
    // it takes the server's new state even when this screen has gone.
    if (mThread) mThread->setIsSubscribed(!mSubscribing);
    if (!isInStack()) return;
    hideLoadingScreen();
    setSubscribeButtonForSubscriptionStatus();
}

void OFForumThreadViewController::_subscribeFailure() {
    // A screen already popped has nobody to tell.
    if (!isInStack()) return;
    hideLoadingScreen();
    // With mSubscribing true the text reads "Could not unsubscribe from thread. Please try again
    // later."; the thread's own state is left as it was.
    UIAlertView::alertWithTitle(
        "Error Occurred",
        NSFormat("Could not %@ thread. Please try again later.", mSubscribing ? "unsubscribe from" : "subscribe to"),
        nullptr, "Ok", {})
        ->show();
}

void OFForumThreadViewController::setSubscribeButtonForSubscriptionStatus() {
    // setThread can run before the leading row has supplied its button; setSubscribeButton then
    // repeats this call.
    if (!mSubscribeButton) return;
    const bool subscribed = mThread && mThread->isSubscribed();
    UIImage* star = OFImageLoader::loadImage(subscribed ? "OFButtonStarFilledSmall.png" : "OFButtonStarEmptySmall.png");
    // Title and star are set for each listed state, or a pressed or disabled button could keep
    // showing the text from before the change.
    for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateSelected, UIControlStateDisabled}) {
        mSubscribeButton->setTitle(subscribed ? kSubscribedTitle : kUnsubscribedTitle, state);
        mSubscribeButton->setImage(star, state);
    }
}
