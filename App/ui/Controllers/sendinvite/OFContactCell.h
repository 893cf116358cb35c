#pragma once
// An address-book contact's row ("Contact"): picture, name, and the phone
// number or e-mail address the invitation goes to, with its icon.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"
#include "OFImageView.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"


class OFContactCell : public OFTableCellHelper {
    NS_CLASS(OFContactCell, OFTableCellHelper)

    ~OFContactCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    UILabel* nameLabel() const { return mNameLabel; }
    UILabel* numberOrEmail() const { return mNumberOrEmail; }
    UIImageView* phoneOrEmailIcon() const { return mPhoneOrEmailIcon; }

private:
    Ref<OFImageView> mProfilePictureView;
    Ref<UILabel> mNameLabel;
    Ref<UILabel> mNumberOrEmail;
    Ref<UIImageView> mPhoneOrEmailIcon;
};
