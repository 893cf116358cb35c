/*
 * Switches one row between its linked and not linked look and swaps the check box picture.
 * setConnectedToNetwork and onResourceChanged both end in _refreshViews, which sets the visibility
 * of two opposite views from mConnectedToNetwork. The check mark is kept apart from the link
 * state, so setting one leaves the other as it was.
 */
#include "OFSendSocialNotificationCell.h"

#include "OFImageLoader.h"

NS_IMPLEMENT_CLASS(OFSendSocialNotificationCell, OFTableCellHelper,
    cls.field("connetedView", &OFSendSocialNotificationCell::mConnetedView);
    cls.field("notConnetedView", &OFSendSocialNotificationCell::mNotConnetedView);
    cls.field("connectToNeworkLabel", &OFSendSocialNotificationCell::mConnectToNeworkLabel);
    cls.field("postToNetworkLabel", &OFSendSocialNotificationCell::mPostToNetworkLabel);
    cls.field("connectToNetworkImage", &OFSendSocialNotificationCell::mConnectToNetworkImage);
    cls.field("connectedNetworkIcon", &OFSendSocialNotificationCell::mConnectedNetworkIcon);
    cls.field("sendToNetworkCheckBoxView", &OFSendSocialNotificationCell::mSendToNetworkCheckBoxView);
)

OFSendSocialNotificationCell::~OFSendSocialNotificationCell() = default;

void OFSendSocialNotificationCell::setChecked(bool checked) {
    mChecked = checked;
    // The flag is stored before this test, so checked() stays right even when no check box view is
    // bound.
    if (mSendToNetworkCheckBoxView)
        mSendToNetworkCheckBoxView->setImage(
            OFImageLoader::loadImage(checked ? "OFCheckBoxSelected.png" : "OFCheckBox.png"));
}

void OFSendSocialNotificationCell::setConnectedToNetwork(bool connected) {
    mConnectedToNetwork = connected;
    _refreshViews();
}

void OFSendSocialNotificationCell::_refreshViews() {
    if (mConnetedView) mConnetedView->setHidden(!mConnectedToNetwork);
    if (mNotConnetedView) mNotConnetedView->setHidden(mConnectedToNetwork);
}

void OFSendSocialNotificationCell::onResourceChanged(NSObject*) { _refreshViews(); }
