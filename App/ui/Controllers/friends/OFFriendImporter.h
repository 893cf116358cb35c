#pragma once
// Adds friends from a social network for a screen: imports them when the
// network is linked to the player's account, else opens the network's login
// screen to link it first; ends on a message screen. The screen is not
// retained: once it tells the importer it is gone, answers do nothing.
#include <string>

#include "Foundation/NSObject.h"

class UIViewController;

class OFFriendImporter : public NSObject {
    NS_CLASS(OFFriendImporter, NSObject)

    static constexpr const char* kImportFailedMessage =
        "An error occured when trying to import your friends. Please try again later.";

    // Autoreleased.
    static OFFriendImporter* friendImporterWithController(UIViewController* controller);
    ~OFFriendImporter() override;

    UIViewController* controller() const { return mController; }
    void setController(UIViewController* controller) { mController = controller; }
    const std::string& importCompleteMessage() const { return mImportCompleteMessage; }
    const std::string& credentialType() const { return mCredentialType; }
    const std::string& linkCredentialControllerName() const { return mLinkCredentialControllerName; }

    void importFromTwitter();
    void importFromFacebook();
    void findByName();
    void controllerDealloced() { mController = nullptr; }

    void importFromSocialNetwork();
    void onUsersCredentialsDownloaded(NSObject* series);
    void importFriendsSucceeded();
    void importFriendsFailed();
    void pushCompleteControllerWithMessage(const std::string& message, const std::string& title);

private:
    void showLoading();
    void hideLoading();
    void push(UIViewController* next);

    UIViewController* mController = nullptr;
    std::string mImportCompleteMessage;
    std::string mCredentialType;
    std::string mLinkCredentialControllerName;
};
