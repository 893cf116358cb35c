/*
 * Keeps a row's check mark, link state and network number next to the views that show them.
 * setChecked and setConnectedToNetwork store a value and update the views at once, while
 * setNetworkType just stores the number by which a row can be found. A new row starts unchecked,
 * not linked and with network 0.
 */
#pragma once
// One network's row of the social post ("SendSocialNotification"): linked,
// a check box and "Post to ..."; not linked, "Connect to ..." that starts
// the network's link flow.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFSendSocialNotificationCell : public OFTableCellHelper {
    NS_CLASS(OFSendSocialNotificationCell, OFTableCellHelper)

    ~OFSendSocialNotificationCell() override;

    void setChecked(bool checked);
    bool checked() const { return mChecked; }
    void setConnectedToNetwork(bool connected);
    bool connectedToNetwork() const { return mConnectedToNetwork; }
    // 0 Facebook, 1 Twitter.
    void setNetworkType(int type) { mNetworkType = type; }
    int networkType() const { return mNetworkType; }
    void _refreshViews();
    void onResourceChanged(NSObject* resource) override;

    UIView* connetedView() const { return mConnetedView; }
    UIView* notConnetedView() const { return mNotConnetedView; }
    UILabel* connectToNeworkLabel() const { return mConnectToNeworkLabel; }
    UILabel* postToNetworkLabel() const { return mPostToNetworkLabel; }
    UIImageView* connectToNetworkImage() const { return mConnectToNetworkImage; }
    UIImageView* connectedNetworkIcon() const { return mConnectedNetworkIcon; }
    UIImageView* sendToNetworkCheckBoxView() const { return mSendToNetworkCheckBoxView; }

private:
    Ref<UIView> mConnetedView, mNotConnetedView;
    Ref<UILabel> mConnectToNeworkLabel, mPostToNetworkLabel;
    Ref<UIImageView> mConnectToNetworkImage, mConnectedNetworkIcon, mSendToNetworkCheckBoxView;
    bool mConnectedToNetwork = false;
    // Independent of mConnectedToNetwork: a row that is not linked can carry a check mark, so code
    // that posts must test both.
    bool mChecked = false;
    int mNetworkType = 0;
};
