#pragma once
// The base of every screen that sends what the player typed. A form maps the
// tags of its input views to request keys; the base collects their values
// under the singular resource name, adds the hidden parameters and sends them
// through the signed path (the provider) or as an XP request, one submission
// at a time. While it runs the loading overlay shows; the server's field
// errors end in one alert. Return moves to the field tagged one higher, or
// submits from the last one; on the phone the scroll view is shortened while
// the keyboard is up so that the field being edited stays in sight.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceRequest.h"
#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"

class NSNotification;
class OFISerializer;
class OFInvocation;
class OFResourceRequest;
class UIScrollView;

class OFFormControllerHelper;
class UIAlertView;

// The error domain of a failed submission the server answered with a status
// and no reasons; the texts and the button of such a failure.
inline constexpr char kOFFormStatusDomain[] = "HTTP";
inline constexpr char kOFFormServerRefusedText[] = "Please try your request again in a few moments.";
inline constexpr char kOFFormRetryTitle[] = "Try Again";

// The failure alert's "Try Again": sends the form again. The form keeps it
// and lets go of it when the form goes.
class OFFormRetryAlertDelegate : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(OFFormRetryAlertDelegate, NSObject)
    bool initWithForm(OFFormControllerHelper* form);
    void forgetForm() { form_ = nullptr; }
    void alertViewClickedButtonAtIndex(UIAlertView* alert, int index) override;

private:
    OFFormControllerHelper* form_ = nullptr;
};

class OFFormControllerHelper : public OFViewController, public UITextFieldDelegate, public UITextViewDelegate {
    NS_CLASS(OFFormControllerHelper, OFViewController)

    static constexpr double kKeyboardResizeDuration = 0.3;

    ~OFFormControllerHelper() override;

    // --- what forms override, in this order ------------------------------------------------
    virtual void onBeforeFormSubmitted() {}
    virtual void onAfterFormSubmitted() {}
    virtual void onPresentingErrorDialog() {}
    // Forms call registerActionInvocation here.
    virtual void registerActionsNow() {}
    // Forms put view tag -> request key pairs.
    virtual void populateViewDataMap(NSMutableDictionary* dataMap) { (void)dataMap; }
    std::string getLoadingScreenText() override { return "Submitting"; }
    virtual bool shouldUseOAuth() { return true; }
    // Keys written here are not scoped.
    virtual void addHiddenParameters(OFISerializer* parameterStream) { (void)parameterStream; }
    virtual bool shouldShowLoadingScreenWhileSubmitting() { return true; }
    virtual bool shouldDismissKeyboardWhenSubmitting() { return true; }
    virtual bool usesXP() { return false; }
    virtual std::string getHTTPMethod() { return "POST"; }
    // Required when usesXP.
    virtual OFResourceRequest* getResourceRequest();
    // Both required unless usesXP.
    virtual std::string getFormSubmissionUrl();
    virtual std::string singularResourceName();
    // Required. The XP path hands its resources; the signed path nullptr.
    virtual void onFormSubmitted(NSObject* resources);

    // --- the screen ---------------------------------------------------------------------
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override;

    void registerActionInvocation(OFInvocation* action, int tag);
    void onTriggerAction(NSObject* sender);
    void onTriggerBarAction(NSObject* barButton) { onTriggerAction(barButton); }

    NSMutableDictionary* tagActions() const { return mTagActions; }
    NSMutableDictionary* viewDataMap() const { return mViewDataMap; }
    UIScrollView* scrollContainerView() const { return mScrollContainerView; }
    UIView* activeTextField() const { return mActiveTextField; }
    bool isKeyboardShown() const { return mIsKeyboardShown; }
    bool isSubmitting() const { return mIsSubmitting; }

    // --- editing ------------------------------------------------------------------------
    void textFieldDidBeginEditing(UITextField* field) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;
    void textViewDidBeginEditing(UITextView* textView) override;
    void textViewDidEndEditing(UITextView* textView) override;
    void _KeyboardDidShow(NSObject* notification);
    void _KeyboardDidHide(NSObject* notification);
    virtual void _scrollToActiveTextField();

    // --- submitting ---------------------------------------------------------------------
    // The submit button's action.
    virtual void onSubmitForm(NSObject* sender);
    void submitForm();
    void _submitFormOFServer();
    void _submitFormXPServer();
    void _requestRespondedBehavior(NSObject* loader);
    void _requestRespondedBehaviorXP(NSObject* request);
    void _requestErroredBehavior(NSObject* loader);
    void _requestErroredWithMessage(const std::string& message);

    // The alert's text for a failed signed request: one line per error
    // element of the reply; else, for a status with no reasons, a request to
    // try again in a few moments, and for no answer at all that the server
    // cannot be reached (the error's codes are logged).
    static std::string errorMessageForReply(NSData* body, NSError* error);
    // The alert's text for an XP answer outside 200 to 299: the server's
    // exception message, else a fixed text.
    static std::string errorMessageForXPRequest(OFResourceRequest* request);

private:
    [[noreturn]] void forgotToOverride(const char* selector) const;
    // A reply for a form no longer on its stack is dropped.
    bool replyStillWanted() const;

    Ref<NSMutableDictionary> mTagActions;
    Ref<UIScrollView> mScrollContainerView;
    UIView* mActiveTextField = nullptr;
    Ref<NSMutableDictionary> mViewDataMap;
    bool mIsKeyboardShown = false;
    float mViewHeightWithoutKeyboard = 0;
    bool mIsSubmitting = false;
    bool mObservingKeyboard = false;
    bool mSubmittedFromStack = false;
    Ref<OFResourceRequest> mPendingXPRequest;
    Ref<OFFormRetryAlertDelegate> mRetryAlertDelegate;
    // The alert being shown offers another try.
    bool mOfferRetry = false;
};
