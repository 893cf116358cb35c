#pragma once
// The chat room's message box: one field and the keyboard toggle on a strip
// along the room's bottom edge. Sending posts "chat_message[message]" to
// "chat_messages.xml" with no loading screen; the keyboard stays up and the
// field is emptied as soon as the text has been read.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"

class NSNotification;
class UIButton;
class UIImageView;
class UITextField;
class UIView;

class OFChatRoomMessageBoxController : public OFFormControllerHelper {
    NS_CLASS(OFChatRoomMessageBoxController, OFFormControllerHelper)

    static constexpr float kHeight = 43;
    static constexpr int kMessageTag = 1;

    ~OFChatRoomMessageBoxController() override;

    std::string getFormSubmissionUrl() override { return "chat_messages.xml"; }
    std::string singularResourceName() override;
    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    std::string getLoadingScreenText() override { return "Sending Chat Message"; }
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    bool shouldDismissKeyboardWhenSubmitting() override { return false; }
    void registerActionsNow() override {}
    void onFormSubmitted(NSObject*) override { mUnsentText.clear(); }
    // A message the server did not take goes back into the empty field, to be sent again.
    void onPresentingErrorDialog() override;
    void onBeforeFormSubmitted() override;
    // An empty message is not sent: Send only puts the keyboard away.
    void onSubmitForm(NSObject* sender) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void toggleKeyboardNow();
    void _KeyboardWillShow(NSNotification* notification);
    void _KeyboardWillHide(NSNotification* notification);

    UITextField* textEntryField() const { return mTextEntryField; }
    UIButton* hideKeyboardButton() const { return mHideKeyboardButton; }
    UIView* backgroundView() const { return mBackgroundView; }
    bool isKeyboardShowing() const { return mKeyboardShown; }

private:
    void fade(bool in, bool animated);
    void observeKeyboard(bool observe);

    Ref<UITextField> mTextEntryField;
    Ref<UIButton> mHideKeyboardButton;
    Ref<UIView> mBackgroundView;
    bool mKeyboardShown = false;
    bool mObserving = false;
    // What was sent while its answer is awaited.
    std::string mUnsentText;
};
