/*
 * Puts a settings row's title into the label found by its tag; a resource of another class leaves
 * the text already there, as does a missing label.
 */
#include "OFUserSettingActionCell.h"

#include "OFTableSequenceControllerHelper.h"
#include "OFUserSettingPushController.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFUserSettingActionCell, OFTableCellHelper)

OFTableSequenceControllerHelper* OFUserSettingActionCell::owner() const {
    return dynamic_cast<OFTableSequenceControllerHelper*>(owningTable());
}

void OFUserSettingActionCell::onResourceChanged(NSObject* resource) {
    auto* row = dynamic_cast<OFUserSettingPushController*>(resource);
    if (!row) return;
    if (auto* title = dynamic_cast<UILabel*>(contentView()->viewWithTag(kTitleTag))) title->setText(row->settingTitle());
}
