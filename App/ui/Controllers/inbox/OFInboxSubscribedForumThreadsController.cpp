#include "OFInboxSubscribedForumThreadsController.h"

#include "OFSubscription.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFInboxSubscribedForumThreadsController, OFInboxController)

void OFInboxSubscribedForumThreadsController::viewWillAppear(bool animated) {
    setTitle("Starred Threads");
    OFInboxController::viewWillAppear(animated);
}

bool OFInboxSubscribedForumThreadsController::keepsSubscription(OFSubscription* subscription) {
    return subscription->isForumThread();
}

void OFInboxSubscribedForumThreadsController::storeUnreadCount(long count) { VuzoVedev::setUnreadPostCount(count); }
