#pragma once
// Ways to add friends ("ImportFriends"): from Twitter, from Facebook, or by
// name. The work is its importer's; another screen may lend the importer
// its stack and loading screen (the friends list that shows this screen in
// place of an empty list).
#include "Foundation/Ref.h"
#include "OFViewController.h"

class OFFriendImporter;

class OFImportFriendsController : public OFViewController {
    NS_CLASS(OFImportFriendsController, OFViewController)

    bool initWithNibName(const std::string& nibName, NSBundle* bundle) override;
    bool initWithCoder(NSCoder* coder) override;
    ~OFImportFriendsController() override;

    OFFriendImporter* importer() const { return mImporter; }
    // Not retained.
    void setController(UIViewController* controller);

    void onImportFromTwitter();
    void onImportFromFacebook();
    void onFindByName();

private:
    Ref<OFFriendImporter> mImporter;
};
