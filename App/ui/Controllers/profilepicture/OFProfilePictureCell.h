#pragma once
// A row of the profile picture chooser ("ProfilePicture"): one credential of
// the local player (Facebook, Twitter, the e-mail login) or, without a type,
// the default icon. It shows the credential's picture, its network's badge or
// a line of text, and the check mark when it is the picture's current source.
// The badges are the credential cell's (OFUsersCredentialCell).
#include <string>

#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class OFUser;
class OFUsersCredential;
class UIImageView;
class UILabel;
class UIView;

class OFProfilePictureCell : public OFTableCellHelper {
    NS_CLASS(OFProfilePictureCell, OFTableCellHelper)

    ~OFProfilePictureCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    // Whether the credential is where the user's picture comes from now.
    static bool isCurrentSource(OFUsersCredential* credential, OFUser* user);

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    UIImageView* credentialImageView() const { return mCredentialImageView; }
    UILabel* credentialTextLabel() const { return mCredentialTextLabel; }
    UIView* checkmark() const { return mCheckmark; }

private:
    Ref<OFImageView> mProfilePictureView;
    Ref<UIImageView> mCredentialImageView;
    Ref<UILabel> mCredentialTextLabel;
    Ref<UIView> mCheckmark;
};
