#include "OFUserSettingCell.h"

#include <cstdlib>

#include "OFColors.h"
#include "OFInvocation.h"
#include "OFNavigationController.h"
#include "OFTableSequenceControllerHelper.h"
#include "OFUserSetting.h"
#include "OFUserSettingDelegate.h"
#include "OFUserSettingService.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFUserSettingCell, OFTableCellHelper,
    cls.field("name", &OFUserSettingCell::mName);
    cls.field("booleanSwitch", &OFUserSettingCell::mBooleanSwitch);
    cls.method("switchToggled", &OFUserSettingCell::switchToggled);
    cls.method("onSubmitSuccess", &OFUserSettingCell::onSubmitSuccess);
    cls.method("onSubmitFailure", &OFUserSettingCell::onSubmitFailure);
)

namespace {
bool isBool(const OFUserSetting* setting) { return setting && setting->valueType() == "bool"; }
// The server writes "1" and "0"; anything else that reads as a number counts by it.
bool isOnValue(const std::string& value) { return !value.empty() && std::atoi(value.c_str()) != 0; }
}  // namespace

OFUserSettingCell::~OFUserSettingCell() = default;

OFTableSequenceControllerHelper* OFUserSettingCell::owner() const {
    return dynamic_cast<OFTableSequenceControllerHelper*>(owningTable());
}

OFUserSetting* OFUserSettingCell::setting() const { return dynamic_cast<OFUserSetting*>(resource()); }

void OFUserSettingCell::onResourceChanged(NSObject* resource) {
    auto* setting = dynamic_cast<OFUserSetting*>(resource);
    if (!setting) return;
    // The server's text, shown as it stands.
    if (mName) mName->setText(setting->name());
    // Without an e-mail login the newsletter cannot reach the player: it shows off.
    if (setting->key() == "newsletter_open_rivor" && isOnValue(setting->value()) &&
        !VuzoVedev::loggedInUserHasHttpBasicCredential())
        setting->setValue("0");
    setControlToSettingValue(setting);
}

void OFUserSettingCell::setControlToSettingValue(OFUserSetting* setting) {
    if (!mBooleanSwitch) return;
    // The dashboard's green, as its bars' buttons, not the platform's blue.
    mBooleanSwitch->setOnTintColor(OFColors::middleGreen());
    if (isBool(setting)) {
        mBooleanSwitch->setOn(isOnValue(setting->value()));
        mBooleanSwitch->setEnabled(true);
    } else {
        mBooleanSwitch->setOn(false);
        mBooleanSwitch->setEnabled(false);
    }
}

void OFUserSettingCell::setSettingToControlValue(OFUserSetting* setting) {
    if (!isBool(setting) || !mBooleanSwitch) return;
    setting->setValue(mBooleanSwitch->isOn() ? "1" : "0");
}

void OFUserSettingCell::switchToggled() {
    OFUserSetting* shown = setting();
    if (!shown || !mBooleanSwitch) return;
    if (!isBool(shown)) {
        // Only a bool setting can be switched; its control should not have moved.
        setControlToSettingValue(shown);
        return;
    }
    const bool on = mBooleanSwitch->isOn();
    OFTableSequenceControllerHelper* list = owner();
    mSavingNavigation = list ? dynamic_cast<OFNavigationController*>(list->navigationController()) : nullptr;
    mSavingSetting = shown;
    if (mSavingNavigation) mSavingNavigation->showLoadingIndicator();
    // A refusal is told by this row's own alert alone.
    OFUserSettingService::setUserSettingWithId(shown->resourceId(), on,
                                               OFInvocation::invocationForTarget(this, sel("onSubmitSuccess")),
                                               OFInvocation::invocationForTarget(this, sel("onSubmitFailure")), true);
    // Without waiting for the server, as the player expects the switch to act.
    OFUserSettingDelegate::settingValueToggled(shown, on);
}

void OFUserSettingCell::onSubmitSuccess() {
    Ref<OFUserSettingCell> keep(this);
    if (mSavingNavigation) mSavingNavigation->hideLoadingIndicator();
    mSavingNavigation = nullptr;
    Ref<OFUserSetting> saved = mSavingSetting;
    mSavingSetting = nullptr;
    // Stored from the switch while the row still shows that setting; a row
    // reused for another one leaves the saved setting as the server has it.
    if (saved && saved.get() == setting()) setSettingToControlValue(saved);
}

void OFUserSettingCell::onSubmitFailure() {
    Ref<OFUserSettingCell> keep(this);
    if (mSavingNavigation) mSavingNavigation->hideLoadingIndicator();
    mSavingNavigation = nullptr;
    Ref<OFUserSetting> failed = mSavingSetting;
    mSavingSetting = nullptr;
    if (failed && failed.get() == setting()) setControlToSettingValue(failed);
    UIAlertView::alertWithTitle(kFailureTitle, kFailureMessage, nullptr, "OK", {})->show();
    setNeedsLayout();
}
