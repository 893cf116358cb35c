#pragma once
// One on/off setting ("UserSetting"): its name and a switch. A toggle is
// saved at once; a refused save puts the switch back and says so. A setting
// that is not a "bool" shows a disabled switch, off.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFNavigationController;
class OFTableSequenceControllerHelper;
class OFUserSetting;
class UILabel;
class UISwitch;

class OFUserSettingCell : public OFTableCellHelper {
    NS_CLASS(OFUserSettingCell, OFTableCellHelper)

    static constexpr const char* kFailureTitle = "Oops! There was a problem";
    static constexpr const char* kFailureMessage =
        "Something went wrong and we weren't able to save your change. Please try again later.";

    ~OFUserSettingCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    void switchToggled();
    void onSubmitSuccess();
    void onSubmitFailure();
    void setSettingToControlValue(OFUserSetting* setting);
    void setControlToSettingValue(OFUserSetting* setting);

    UILabel* name() const { return mName; }
    UISwitch* booleanSwitch() const { return mBooleanSwitch; }
    OFTableSequenceControllerHelper* owner() const;
    OFUserSetting* setting() const;

private:
    Ref<UILabel> mName;
    Ref<UISwitch> mBooleanSwitch;
    // The stack whose loading screen a save shows, kept until it answers: the
    // list may be gone by then.
    Ref<OFNavigationController> mSavingNavigation;
    // The setting a save is for: the row may show another one by the answer.
    Ref<OFUserSetting> mSavingSetting;
};
