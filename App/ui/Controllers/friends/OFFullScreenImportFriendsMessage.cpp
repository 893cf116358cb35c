/*
 * Words and shows a prompt to import friends from the social networks the player has not linked,
 * and opens the import screen from its button. setMissingCredentials collects the credential
 * types, and messageFor turns them into one sentence.
 */
#include "OFFullScreenImportFriendsMessage.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFUsersCredential.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

NS_IMPLEMENT_CLASS(OFFullScreenImportFriendsMessage, OFViewController,
    cls.field("messageLabel", &OFFullScreenImportFriendsMessage::mMessageLabel);
    cls.method("onImportFriendsPressed", &OFFullScreenImportFriendsMessage::onImportFriendsPressed);
)

OFFullScreenImportFriendsMessage::~OFFullScreenImportFriendsMessage() = default;

std::string OFFullScreenImportFriendsMessage::messageFor(const std::vector<std::string>& types, const std::string& notice) {
    std::vector<std::string> names;
    for (const std::string& type : types) names.push_back(OFUsersCredential::getDisplayNameForCredentialType(type));
    // Two names read "A or B" and three read "A, B, or C"; a single name stands alone.
    if (names.size() >= 2) names.back() = "or " + names.back();
    std::string list;
    if (names.empty()) {
        list = "your social networks";
    } else {
        const char* separator = names.size() == 2 ? " " : ", ";
        for (size_t i = 0; i < names.size(); ++i) list += (i ? separator : "") + names[i];
    }
    return NSFormat("%@%@Import your friends from %@ to see what VuzoVedev games they're playing, compare progress, and more.",
                    notice, std::string(notice.empty() ? "" : " "), list);
}

void OFFullScreenImportFriendsMessage::setMissingCredentials(NSArray* credentials, const std::string& notice) {
    std::vector<std::string> types;
    if (credentials)
        for (NSObject* object : *credentials)
            if (auto* credential = dynamic_cast<OFUsersCredential*>(object)) types.push_back(credential->credentialType());
    // Called for its effect: it loads the view, which connects the messageLabel outlet. Before
    // that the label is null and the text would be lost.
    view();
    if (mMessageLabel) mMessageLabel->setText(messageFor(types, notice));
}

void OFFullScreenImportFriendsMessage::onImportFriendsPressed() {
    // The push goes through the owner's navigation stack; without an owner or a stack the button
    // does nothing.
    UINavigationController* nav = mOwner ? mOwner->navigationController() : nullptr;
    UIViewController* import = OFControllerLoaderObjC::loader()->load("ImportFriends");
    if (nav && import) nav->pushViewController(import, true);
}
