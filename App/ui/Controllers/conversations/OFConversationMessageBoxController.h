#pragma once
// A conversation's message box ("ConversationMessageBox"): a field that
// grows from one line to five as the player types, and Send. Sending posts
// "post[body]" to "discussions/ID/posts.xml" with no loading screen; the
// field is emptied (once its text has been read) and the keyboard goes down.
// An empty message is not sent: Send only puts the keyboard away.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class OFExpandableSinglelineTextField;
class UIButton;
class UIImageView;
class UIView;

class OFConversationMessageBoxController : public OFFormControllerHelper {
    NS_CLASS(OFConversationMessageBoxController, OFFormControllerHelper)

    static constexpr float kHeight = 43;
    static constexpr int kMaxLines = 5;
    // Seconds after the box appears before the initial text is put in the field.
    static constexpr double kInitialTextDelay = 0.5;

    ~OFConversationMessageBoxController() override;

    std::string getFormSubmissionUrl() override;
    std::string singularResourceName() override;
    void addHiddenParameters(OFISerializer* parameterStream) override;
    void populateViewDataMap(NSMutableDictionary*) override {}
    void registerActionsNow() override {}
    void onFormSubmitted(NSObject*) override { mUnsentText.clear(); }
    // A message the server did not take goes back into the empty field, to be sent again.
    void onPresentingErrorDialog() override;
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    std::string getLoadingScreenText() override { return ""; }
    bool shouldDismissKeyboardWhenSubmitting() override { return false; }
    void onSubmitForm(NSObject* sender) override;
    void onBeforeFormSubmitted() override;

    // Once its layout is loaded: the strip's look per screen and the field's limits.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Puts the initial text in the field (after the appearance's delay).
    void applyInitialText();

    OFExpandableSinglelineTextField* messageField() const { return mMessageField; }
    UIButton* sendButton() const { return mSendButton; }
    UIView* backgroundView() const { return mBackgroundView; }
    UIImageView* backgroundBoarderView() const { return mBackgroundBoarderView; }
    const std::string& conversationId() const { return mConversationId; }
    void setConversationId(const std::string& id) { mConversationId = id; }
    const std::string& initialText() const { return mInitialText; }
    void setInitialText(const std::string& text) { mInitialText = text; }

private:
    void fade(bool in, bool animated);

    // What was sent while its answer is awaited.
    std::string mUnsentText;

    Ref<OFExpandableSinglelineTextField> mMessageField;
    Ref<UIButton> mSendButton;
    Ref<UIView> mBackgroundView;
    Ref<UIImageView> mBackgroundBoarderView;
    std::string mConversationId;
    std::string mInitialText;
};
