#pragma once
// A player row with a check box ("SelectableUser"), for pickers.
#include "Foundation/Ref.h"
#include "OFUserCell.h"

class UIImageView;

class OFSelectableUserCell : public OFUserCell {
    NS_CLASS(OFSelectableUserCell, OFUserCell)

    ~OFSelectableUserCell() override;

    bool checked() const { return mChecked; }
    void setChecked(bool checked);
    UIImageView* checkbox() const { return mCheckbox; }

private:
    Ref<UIImageView> mCheckbox;
    bool mChecked = false;
};
