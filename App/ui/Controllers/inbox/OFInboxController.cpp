#include "OFInboxController.h"

#include <algorithm>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFControllerLoaderObjC.h"
#include "OFConversation.h"
#include "OFConversationController.h"
#include "OFConversationService.h"
#include "OFDashboardTopScreen.h"
#include "OFForumThread.h"
#include "OFForumThreadViewController.h"
#include "OFForumTopic.h"
#include "OFFriendPickerController.h"
#include "OFPaginatedSeries.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFSubscription.h"
#include "OFSubscriptionService.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

NS_IMPLEMENT_CLASS(OFInboxController, OFTableSequenceControllerHelper,
    cls.method("_newMessagePressed", &OFInboxController::_newMessagePressed);
    cls.method("deletionWasSuccessful", &OFInboxController::deletionWasSuccessful);
    cls.method("_conversationStarted:", &OFInboxController::_conversationStarted);
    cls.method("_conversationError", &OFInboxController::_conversationError);
)

// Presence reloads the inbox for a post pushed while it is on top.
OF_DASHBOARD_SCREEN_ROLE(OFInboxController, OFDashboardScreenRole::Inbox);

namespace {
UIViewController* conversationScreen(const std::string& conversationId, OFUser* otherUser) {
    return OFConversationController::conversationWithId(conversationId, otherUser);
}
}  // namespace

bool OFInboxController::initAndBeginConversationWith(OFUser* user) {
    if (!init()) return false;
    beginConversationWith(user);
    return true;
}

void OFInboxController::beginConversationWith(OFUser* user) { mPendingConversationUser = user; }

void OFInboxController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFSubscription::staticClass()] = "Inbox";
}

NSObject* OFInboxController::getService() { return OFSubscriptionService::sharedInstance(); }

void OFInboxController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFInboxController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    OFSubscriptionService::getSubscriptionsPage(static_cast<int>(page), success, failure);
}

void OFInboxController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    OFTableSequenceControllerHelper::onBeforeResourcesProcessed(series);
    if (!series || !series->objects()) return;
    NSMutableArray* objects = series->objects();
    int removed = 0;
    // Backwards, so that removing does not skip the next one.
    for (unsigned i = objects->count(); i-- > 0;) {
        auto* subscription = dynamic_cast<OFSubscription*>(objects->objectAtIndex(i));
        if (subscription && !keepsSubscription(subscription)) {
            objects->removeObjectAtIndex(i);
            ++removed;
        }
    }
    // The server counts both kinds: the load-more row counts only this one's
    // (as far as the pages loaded tell).
    if (OFPaginatedSeriesHeader* header = series->header(); header && removed > 0)
        header->setTotalObjects(std::max(static_cast<int>(objects->count()), header->totalObjects() - removed));
}

void OFInboxController::onResourcesDownloaded(OFPaginatedSeries* series) {
    OFTableSequenceControllerHelper::onResourcesDownloaded(series);
    // The number of subscriptions with something unread, not the posts.
    long unread = 0;
    if (series)
        for (NSObject* object : *series)
            if (auto* subscription = dynamic_cast<OFSubscription*>(object); subscription && subscription->unreadCount() > 0)
                ++unread;
    storeUnreadCount(unread);
}

void OFInboxController::onCellWasClicked(NSObject* resource, NSIndexPath* path) {
    if (path && cellTypeAtIndexPath(path) == OFTableRowKindExpandedView) return;
    auto* subscription = dynamic_cast<OFSubscription*>(resource);
    UINavigationController* navigation = navigationController();
    if (!subscription || !navigation) return;
    UIViewController* screen = nullptr;
    if (subscription->isForumThread()) {
        OFForumTopic* topic = NSMakeAutoreleased<OFForumTopic>(
            [&](OFForumTopic* t) { return t->initWithId(subscription->topicId()); });
        OFForumThread* thread = subscription->discussion();
        if (!thread) {
            // A subscription without the thread's record still names it.
            thread = NSMakeAutoreleased<OFForumThread>(
                [&](OFForumThread* t) { return t->initWithId(subscription->discussionId()); });
            thread->setTitle(subscription->title());
            thread->setIsLocked(subscription->locked());
            subscription->setDiscussion(thread);
        }
        thread->setIsSubscribed(true);
        screen = OFForumThreadViewController::threadView(thread, topic);
    } else if (subscription->isConversation()) {
        screen = conversationScreen(subscription->discussionId(), subscription->otherUser());
    }
    if (screen) navigation->pushViewController(screen, true);
}

void OFInboxController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    if (mPendingConversationUser && !mStartingConversation) {
        showLoadingScreen();
        startPendingConversation();
    }
}

// --- deleting a conversation ----------------------------------------------------------

void OFInboxController::actionPressedForTag(int tag, NSIndexPath* indexPath) {
    if (tag != kDeleteActionTag || !indexPath) return;
    mActionIndexPath = indexPath;
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("Deleting IM", this, "Cancel", "Delete", {});
    sheet->showInView(tableView());
}

void OFInboxController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) {
    if (!sheet || buttonIndex == sheet->cancelButtonIndex() || !mActionIndexPath) return;
    auto* subscription = dynamic_cast<OFSubscription*>(getCellAtIndexPath(mActionIndexPath));
    mActionIndexPath = nullptr;
    if (!subscription) return;
    // A failed deletion says nothing and leaves the list as it is.
    OFConversationService::deleteConversation(subscription->discussionId(),
                                              OFInvocation::invocationForTarget(this, sel("deletionWasSuccessful")),
                                              nullptr);
}

void OFInboxController::deletionWasSuccessful() {
    // A list already left has nothing to show again.
    if (!navigationController()) return;
    reloadDataFromServer();
}

// --- starting a conversation -----------------------------------------------------------

void OFInboxController::setComposeEnabled(bool enabled) {
    if (UIBarButtonItem* compose = navigationItem()->rightBarButtonItem()) compose->setEnabled(enabled);
}

void OFInboxController::_newMessagePressed() {
    setComposeEnabled(false);
    OFFriendPickerController::launchPickerWithDelegate(this, kPickerPrompt);
}

void OFInboxController::pickerCancelled() { setComposeEnabled(true); }

void OFInboxController::pickerFinishedWithSelectedUser(OFUser* user) {
    setComposeEnabled(true);
    if (!user) return;
    showLoadingScreen();
    mPendingConversationUser = user;
    startPendingConversation();
}

void OFInboxController::startPendingConversation() {
    mStartingConversation = true;
    OFConversationService::startConversationWithUser(mPendingConversationUser->resourceId(),
                                                     OFInvocation::invocationForTarget(this, sel("_conversationStarted:")),
                                                     OFInvocation::invocationForTarget(this, sel("_conversationError")),
                                                     /*callerTellsFailure=*/true);
}

void OFInboxController::_conversationStarted(NSObject* data) {
    mStartingConversation = false;
    if (!mPendingConversationUser) return;
    Ref<OFInboxController> keep(this);
    hideLoadingScreen();
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    auto* conversation = series && series->count() == 1 ? dynamic_cast<OFConversation*>(series->objectAtIndex(0)) : nullptr;
    UINavigationController* navigation = navigationController();
    // A screen already left pushes nothing.
    if (conversation && navigation)
        if (UIViewController* screen = conversationScreen(conversation->resourceId(), conversation->otherUser()))
            navigation->pushViewController(screen, true);
    mPendingConversationUser = nullptr;
}

void OFInboxController::_conversationError() {
    mStartingConversation = false;
    mPendingConversationUser = nullptr;
    hideLoadingScreen();
    UIAlertView::alertWithTitle("Error", "An error occurred. Please try again later.", nullptr, "Ok", {})->show();
}
