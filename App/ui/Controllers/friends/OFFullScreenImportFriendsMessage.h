#pragma once
// The invitation to import friends shown in place of an empty list
// ("FullscreenImportFriendsMessage", and "HeaderedFullscreenImportFriendsMessage"
// with a header): a sentence naming the networks not linked yet and a
// button to the import screen.
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "OFViewController.h"

class NSArray;
class UILabel;

class OFFullScreenImportFriendsMessage : public OFViewController {
    NS_CLASS(OFFullScreenImportFriendsMessage, OFViewController)

    ~OFFullScreenImportFriendsMessage() override;

    // Not retained: the list that shows the message.
    UIViewController* owner() const { return mOwner; }
    void setOwner(UIViewController* owner) { mOwner = owner; }
    UILabel* messageLabel() const { return mMessageLabel; }

    // `credentials` holds OFUsersCredential; `notice` goes first.
    void setMissingCredentials(NSArray* credentials, const std::string& notice);
    // The sentence for credentials of these types.
    static std::string messageFor(const std::vector<std::string>& credentialTypes, const std::string& notice);
    void onImportFriendsPressed();

private:
    UIViewController* mOwner = nullptr;
    Ref<UILabel> mMessageLabel;
};
