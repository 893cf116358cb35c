#include "OFInboxIMConversationsController.h"

#include "OFSubscription.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFInboxIMConversationsController, OFInboxController)

// In viewDidLoad, not loadView: a list made from its layout gets its view
// without loadView.
void OFInboxIMConversationsController::viewDidLoad() {
    OFInboxController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::systemItem(UIBarButtonSystemItemCompose, this, sel("_newMessagePressed")));
}

void OFInboxIMConversationsController::viewWillAppear(bool animated) {
    setTitle("IM Conversations");
    OFInboxController::viewWillAppear(animated);
}

bool OFInboxIMConversationsController::keepsSubscription(OFSubscription* subscription) {
    return !subscription->isForumThread();
}

void OFInboxIMConversationsController::storeUnreadCount(long count) { VuzoVedev::setUnreadIMCount(count); }
