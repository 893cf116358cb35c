/*
 * Looks up a credential type in one constant table and dresses a list cell with the result. The
 * static getters and the cell share the same search, so a new type needs just one more row there.
 */
#include "OFUsersCredentialCell.h"

#include "OFImageLoader.h"
#include "OFUsersCredential.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFUsersCredentialCell, OFTableCellHelper)

namespace {
// An empty string in a column means the type has nothing of that kind.
struct KnownType {
    const char* type;
    const char* image;
    const char* controller;
    const char* text;
};
constexpr KnownType kKnownTypes[] = {
    {"twitter", "VuzoVedevAccountSetupTwitterConnectButton.png", "TwitterAccountLogin", ""},
    {"fbconnect", "VuzoVedevAccountSetupFBConnectButton.png", "FacebookAccountLogin", ""},
    {"http_basic", "", "HttpCredentialsCreate", "Create New Password"},
};

// The match is exact, so "Twitter" does not find "twitter". The pointer leads into the constant
// table and stays valid.
const KnownType* find(const std::string& type) {
    for (const KnownType& k : kKnownTypes)
        if (type == k.type) return &k;
    return nullptr;
}
}  // namespace

std::string OFUsersCredentialCell::getCredentialImage(const std::string& type) {
    const KnownType* k = find(type);
    return k ? k->image : "";
}

std::string OFUsersCredentialCell::getCredentialControllerName(const std::string& type) {
    const KnownType* k = find(type);
    return k ? k->controller : "";
}

std::string OFUsersCredentialCell::getCredentialText(const std::string& type) {
    const KnownType* k = find(type);
    return k ? k->text : "";
}

void OFUsersCredentialCell::onResourceChanged(NSObject* resource) {
    auto* credential = dynamic_cast<OFUsersCredential*>(resource);
    // Any other resource gives an empty type, which matches no row, so the cell is blanked and
    // does not keep its previous content. For "http_basic" the image is cleared and the label
    // reads "Create New Password".
    const std::string type = credential ? credential->credentialType() : std::string();
    if (auto* image = dynamic_cast<UIImageView*>(viewWithTag(1))) {
        const std::string name = getCredentialImage(type);
        image->setImage(name.empty() ? nullptr : OFImageLoader::loadImage(name));
    }
    if (auto* label = dynamic_cast<UILabel*>(viewWithTag(2))) {
        const std::string text = getCredentialText(type);
        label->setText(text);
        label->setHidden(text.empty());
    }
}
