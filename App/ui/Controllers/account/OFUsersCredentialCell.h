#pragma once
// One credential of the player in a list ("UsersCredential"): its network's
// badge (image view tag 1) or, for a type without one, its line of text
// (label tag 2). The table of known types also names each type's badge and
// the screen that links a credential of that type, for the lists that show
// credentials their own way.
#include <string>

#include "OFTableCellHelper.h"

class OFUsersCredentialCell : public OFTableCellHelper {
    NS_CLASS(OFUsersCredentialCell, OFTableCellHelper)

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    // "" for a type the table does not know (and for the e-mail login's image).
    static std::string getCredentialImage(const std::string& credentialType);
    static std::string getCredentialControllerName(const std::string& credentialType);
    static std::string getCredentialText(const std::string& credentialType);
};
