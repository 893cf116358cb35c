/*
 * Runs the strip where a chat message is typed and sent. A submit passes through onSubmitForm,
 * which stops empty text, and then the base form code, whose onBeforeFormSubmitted hook moves the
 * text from the field into mUnsentText. Success clears that copy, while an error dialog puts it
 * back. Keyboard notifications, observed while the screen is showing, keep mKeyboardShown and the
 * toggle button's picture in step with the keyboard.
 */
#include "OFChatRoomMessageBoxController.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFChatMessage.h"
#include "OFImageLoader.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChatRoomMessageBoxController, OFFormControllerHelper,
    cls.field("textEntryField", &OFChatRoomMessageBoxController::mTextEntryField);
    cls.field("hideKeyboardButton", &OFChatRoomMessageBoxController::mHideKeyboardButton);
    cls.field("backgroundView", &OFChatRoomMessageBoxController::mBackgroundView);
    cls.method("toggleKeyboardNow", &OFChatRoomMessageBoxController::toggleKeyboardNow);
    cls.method("_KeyboardWillShow:", &OFChatRoomMessageBoxController::_KeyboardWillShow);
    cls.method("_KeyboardWillHide:", &OFChatRoomMessageBoxController::_KeyboardWillHide);
)

OFChatRoomMessageBoxController::~OFChatRoomMessageBoxController() { observeKeyboard(false); }

std::string OFChatRoomMessageBoxController::singularResourceName() { return OFChatMessage::getResourceName(); }

void OFChatRoomMessageBoxController::populateViewDataMap(NSMutableDictionary* dataMap) {
    // The dictionary is keyed by the tag as text, so the entry is "1" for the name "message".
    dataMap->setObject(NSString::stringWithString("message"), std::to_string(kMessageTag));
}

void OFChatRoomMessageBoxController::onBeforeFormSubmitted() {
    // The base has read the field by now: emptying it keeps what is sent.
    if (!mTextEntryField) return;
    // Copy first, then clear: the other order would save an empty string and leave nothing to
    // restore after an error.
    mUnsentText = mTextEntryField->text();
    mTextEntryField->setText("");
}

void OFChatRoomMessageBoxController::onSubmitForm(NSObject* sender) {
    // Only a zero-length text counts as empty; a single space is still submitted.
    if (!mTextEntryField || mTextEntryField->text().empty()) {
        if (mTextEntryField) mTextEntryField->resignFirstResponder();
        return;
    }
    OFFormControllerHelper::onSubmitForm(sender);
}

void OFChatRoomMessageBoxController::viewDidLoad() {
    OFFormControllerHelper::viewDidLoad();
    UIView* own = view();
    own->setFrame(CGRectMake(0, 0, VuzoVedev::getDashboardBounds().size.width, kHeight));
    if (mTextEntryField) {
        CGRect r = mTextEntryField->frame();
        // The shift is relative to where the layout put the field: y 6 becomes 4, and with height
        // 35 the field ends at 39, inside the 43-point strip. Running this twice on one view would
        // move it up twice.
        r.origin.y -= 2;
        r.size.height = 35;
        mTextEntryField->setFrame(r);
    }
    own->setBackgroundColor(UIColor::clearColor());
    // A freshly loaded button sits at its layout position, which is the keyboard-hidden state the
    // two handlers below count from.
    mKeyboardShown = false;
}

void OFChatRoomMessageBoxController::fade(bool in, bool animated) {
    // Begin and commit hang on the same condition and must stay paired; the alpha changes made
    // between them are what gets animated.
    if (animated) {
        UIView::beginAnimations("chatMessageBoxFade", nullptr);
        UIView::setAnimationDuration(0.25);
    }
    // The list needs one element type, hence the casts. Views that the layout did not connect are
    // null and skipped.
    for (UIView* v : {static_cast<UIView*>(mTextEntryField.get()), static_cast<UIView*>(mHideKeyboardButton.get()),
                      mBackgroundView.get()})
        if (v) v->setAlpha(in ? 1.0f : 0.0f);
    if (animated) UIView::commitAnimations();
}

void OFChatRoomMessageBoxController::observeKeyboard(bool observe) {
    // Makes repeated calls harmless: the destructor can follow viewWillDisappear, and a second
    // appearance does not register twice, which would deliver each notification twice.
    if (observe == mObserving) return;
    auto* center = NSNotificationCenter::defaultCenter();
    if (observe) {
        center->addObserver(this, sel("_KeyboardWillShow:"), UIKeyboardWillShowNotification, nullptr);
        center->addObserver(this, sel("_KeyboardWillHide:"), UIKeyboardWillHideNotification, nullptr);
    } else {
        center->removeObserver(this, UIKeyboardWillShowNotification, nullptr);
        center->removeObserver(this, UIKeyboardWillHideNotification, nullptr);
    }
    mObserving = observe;
}

void OFChatRoomMessageBoxController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    fade(true, animated);
    observeKeyboard(true);
}

void OFChatRoomMessageBoxController::viewWillDisappear(bool animated) {
    OFFormControllerHelper::viewWillDisappear(animated);
    fade(false, animated);
    observeKeyboard(false);
}

void OFChatRoomMessageBoxController::toggleKeyboardNow() {
    if (!mTextEntryField) return;
    // mKeyboardShown is not changed here; the notification handlers do that once the keyboard
    // really moves.
    if (mKeyboardShown) mTextEntryField->resignFirstResponder();
    else mTextEntryField->becomeFirstResponder();
}

void OFChatRoomMessageBoxController::_KeyboardWillShow(NSNotification*) {
    // A repeated show notification must not push the button down another 3 points.
    if (mKeyboardShown) return;
    mKeyboardShown = true;
    if (!mHideKeyboardButton) return;
    mHideKeyboardButton->setImage(OFImageLoader::loadImage("OFKeyboardDown.png"), UIControlStateNormal);
    CGRect r = mHideKeyboardButton->frame();
    r.origin.y += 3;
    mHideKeyboardButton->setFrame(r);
}

void OFChatRoomMessageBoxController::_KeyboardWillHide(NSNotification*) {
    // Mirrors the show handler, so the offsets cancel out: y 10 goes to 13 and back to 10. A hide
    // without an earlier show is ignored, or the button would creep upwards.
    if (!mKeyboardShown) return;
    mKeyboardShown = false;
    if (!mHideKeyboardButton) return;
    mHideKeyboardButton->setImage(OFImageLoader::loadImage("OFKeyboardUp.png"), UIControlStateNormal);
    CGRect r = mHideKeyboardButton->frame();
    r.origin.y -= 3;
    mHideKeyboardButton->setFrame(r);
}

void OFChatRoomMessageBoxController::onPresentingErrorDialog() {
    // The text goes back only into an empty field, so anything typed while the answer was awaited
    // is not overwritten.
    if (mTextEntryField && mTextEntryField->text().empty()) mTextEntryField->setText(mUnsentText);
    mUnsentText.clear();
}
