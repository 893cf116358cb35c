#pragma once
// A contact's row with a check box ("SelectableContact"), for the contacts picker.
#include "Foundation/Ref.h"
#include "OFContactCell.h"
#include "UIKit/UIImageView.h"


class OFSelectableContactCell : public OFContactCell {
    NS_CLASS(OFSelectableContactCell, OFContactCell)

    ~OFSelectableContactCell() override;

    bool checked() const { return mChecked; }
    void setChecked(bool checked);
    UIImageView* checkbox() const { return mCheckbox; }

private:
    Ref<UIImageView> mCheckbox;
    bool mChecked = false;
};
