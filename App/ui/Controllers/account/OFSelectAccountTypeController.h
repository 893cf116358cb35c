#pragma once
// Picks the social network to log in with: its buttons open the Twitter or
// the Facebook login form, handing on the flow's two invocations.
#include "OFAccountSetupBaseController.h"

class UIButton;
class UILabel;

class OFSelectAccountTypeController : public OFAccountSetupBaseController {
    NS_CLASS(OFSelectAccountTypeController, OFAccountSetupBaseController)

    ~OFSelectAccountTypeController() override;

    UIButton* facebookButton() const { return mFacebookButton; }
    UIButton* twitterButton() const { return mTwitterButton; }

    // Nothing is sent from here.
    std::string getFormSubmissionUrl() override { return ""; }
    std::string singularResourceName() override { return ""; }

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void onTwitter();
    void onFacebook();
    void pushLogin(const std::string& network);

private:
    Ref<UIButton> mFacebookButton;
    Ref<UIButton> mTwitterButton;
    Ref<UILabel> mVuzoVedevNotice;
    Ref<UILabel> mSocialNetworkNotice;
};
