#pragma once
// "NewAccount": a new player chooses a name (the field starts with the name
// the server gave), keeps the given one, or goes to log in to an account made
// before. The name goes to the server as "user[name]" with the id "me"; while
// it travels an overlay over the field says so. Then the flow goes on to the
// social networks, or ends.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class OFInvocation;
class UIButton;
class UILabel;

class OFNewAccountController : public OFFormControllerHelper {
    NS_CLASS(OFNewAccountController, OFFormControllerHelper)

    static constexpr const char* kSubmittingNameText = "Submitting name...";
    static constexpr float kIndicatorGap = 4;

    ~OFNewAccountController() override;

    UIView* contentView() const { return mContentView; }
    UIView* rivorLogoLargeView() const { return mRivorLogoLargeView; }
    UILabel* appNameLabel() const { return mAppNameLabel; }
    UITextField* nameEntryField() const { return mNameEntryField; }
    UIView* profileImageView() const { return mProfileImageView; }
    UIButton* acceptNameButton() const { return mAcceptNameButton; }
    UIButton* useDefaultNameButton() const { return mUseDefaultNameButton; }
    UIButton* alreadyHaveAccountButton() const { return mAlreadyHaveAccountButton; }
    // The overlay over the name field while the name is sent (nullptr before).
    UIView* loadingView() const { return mLoadingView; }
    const std::string& desiredName() const { return mDesiredName; }
    bool hasBeenDismissed() const { return mHasBeenDismissed; }
    bool areIntroFlowViewsHidden() const { return mAreIntroFlowViewsHidden; }

    void setCloseDashboardOnCompletion(bool v) { mCloseDashboardOnCompletion = v; }
    void setAllowNavigatingBack(bool v) { mAllowNavigatingBack = v; }
    void setHideNavigationBar(bool v) { mHideNavigationBar = v; }
    void setOnCompletionInvocation(OFInvocation* invocation);
    void setOnCancelInvocation(OFInvocation* invocation);

    // --- the form ------------------------------------------------------------------------
    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    std::string getFormSubmissionUrl() override { return "users/update_name.xml"; }
    std::string singularResourceName() override { return "user"; }
    void onSubmitForm(NSObject* sender) override;
    void onFormSubmitted(NSObject* resources) override;
    void onPresentingErrorDialog() override;

    // --- the screen ----------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void textFieldDidBeginEditing(UITextField* field) override;

    void _useDefaultName();
    void _alreadyCreatedAccount();
    void popBackToMe();
    void cancelled();
    void continueFlow();
    void dismiss();
    // The dashboard is full screen: the intro flow's own decoration goes.
    void hideIntroFlowViews();
    // On the large screen the content frame is the container's.
    void hideContentFrame();

private:
    void showNameLoadingView(const std::string& message);
    void hideNameLoadingView();

    Ref<UIView> mContentView;
    Ref<UIView> mRivorLogoLargeView;
    Ref<UILabel> mAppNameLabel;
    Ref<UITextField> mNameEntryField;
    Ref<UIView> mProfileImageView;
    Ref<UIButton> mAcceptNameButton;
    Ref<UIButton> mUseDefaultNameButton;
    Ref<UIButton> mAlreadyHaveAccountButton;
    Ref<UIView> mLoadingView;
    Ref<OFInvocation> mOnCompletionInvocation;
    Ref<OFInvocation> mOnCancelInvocation;
    std::string mDesiredName;
    bool mCloseDashboardOnCompletion = false;
    bool mAllowNavigatingBack = false;
    bool mHideNavigationBar = false;
    bool mHasBeenDismissed = false;
    bool mAreIntroFlowViewsHidden = false;
};
