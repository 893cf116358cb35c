#pragma once
// The row that says whether a player is online ("OnlineStatus").
#include "Foundation/Ref.h"
#include "OFOnlineStatus.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"

class OFOnlineStatusCell : public OFTableCellHelper {
    NS_CLASS(OFOnlineStatusCell, OFTableCellHelper)

    ~OFOnlineStatusCell() override;

    OFOnlineStatus* status() const { return mStatus; }
    UILabel* statusLabel() const { return mStatusLabel; }
    // Shows an OFOnlineStatus: "NAME is ONLINE" or "NAME is offline".
    void onResourceChanged(NSObject* resource) override;

private:
    Ref<OFOnlineStatus> mStatus;
    Ref<UILabel> mStatusLabel;
};
