#pragma once
// "LinkSocialNetworks": after the account, the player may find friends
// through Facebook or Twitter (a network already linked has its button off)
// and choose whether to share the location and the online status; only a
// switch that changed is sent. Continuing ends the flow (or goes to the Game
// Center note where that is used). Offered once a session.
#include "Foundation/Ref.h"
#include "OFViewController.h"

class OFFriendImporter;
class OFInvocation;
class UIButton;
class UILabel;
class UISwitch;

class OFLinkSocialNetworksController : public OFViewController {
    NS_CLASS(OFLinkSocialNetworksController, OFViewController)

    static bool hasSessionSeenLinkSocialNetworksScreen();
    static void invalidateSessionSeenLinkSocialNetworksScreen();

    bool initWithNibName(const std::string& nibName, NSBundle* bundle) override;
    bool initWithCoder(NSCoder* coder) override;
    ~OFLinkSocialNetworksController() override;

    UIButton* connectFacebookButton() const { return mBtnConnectFacebook; }
    UIButton* connectTwitterButton() const { return mBtnConnectTwitter; }
    UISwitch* shareLocationSwitch() const { return mShareLocationSwitch; }
    UISwitch* shareOnlineStatusSwitch() const { return mShareOnlineStatusSwitch; }
    UILabel* appNameLabel() const { return mAppNameLabel; }
    OFFriendImporter* importer() const { return mImporter; }
    OFInvocation* onCompletionInvocation() const { return mOnCompletionInvocation; }
    void setOnCompletionInvocation(OFInvocation* invocation);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void onImportFromFacebook();
    void onImportFromTwitter();
    // Continue.
    void onSkip();

private:
    Ref<UIButton> mBtnConnectFacebook;
    Ref<UIButton> mBtnConnectTwitter;
    Ref<UISwitch> mShareLocationSwitch;
    Ref<UISwitch> mShareOnlineStatusSwitch;
    Ref<UILabel> mAppNameLabel;
    bool mShareLocationOriginalState = false;
    bool mShareOnlineStatusOriginalState = false;
    Ref<OFFriendImporter> mImporter;
    bool mIsImportingSocialNetwork = false;
    Ref<OFInvocation> mOnCompletionInvocation;
    bool mContinued = false;
};
