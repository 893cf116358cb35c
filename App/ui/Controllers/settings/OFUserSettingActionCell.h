#pragma once
// A settings row that opens another screen ("UserSettingAction"): the row's
// title in its label (tag 1).
#include "OFTableCellHelper.h"

class OFTableSequenceControllerHelper;

class OFUserSettingActionCell : public OFTableCellHelper {
    NS_CLASS(OFUserSettingActionCell, OFTableCellHelper)

    static constexpr int kTitleTag = 1;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }
    OFTableSequenceControllerHelper* owner() const;
};
