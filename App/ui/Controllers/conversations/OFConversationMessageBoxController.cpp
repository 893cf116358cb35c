/*
 * Sends what the player types as a post of the conversation and keeps a copy until the outcome is
 * known. Send enters at onSubmitForm, which hands over to the base only when there is text; the
 * base then asks for the URL and parameters, and onBeforeFormSubmitted moves the text from the
 * field to mUnsentText. Success drops that copy, while an error dialog brings it back. Separately,
 * appearing and disappearing fade the controls and start or cancel the delayed initial text.
 */
#include "OFConversationMessageBoxController.h"

#include "Foundation/NSStringFormat.h"
#include "OFExpandableSinglelineTextField.h"
#include "OFForumPost.h"
#include "OFISerializer.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"
#include "VuzoVedev.h"

// applyInitialText is registered because the delayed call in viewWillAppear reaches it by
// selector.
NS_IMPLEMENT_CLASS(OFConversationMessageBoxController, OFFormControllerHelper,
    cls.field("messageField", &OFConversationMessageBoxController::mMessageField);
    cls.field("sendButton", &OFConversationMessageBoxController::mSendButton);
    cls.field("backgroundView", &OFConversationMessageBoxController::mBackgroundView);
    cls.field("backgroundBoarderView", &OFConversationMessageBoxController::mBackgroundBoarderView);
    cls.method("applyInitialText", &OFConversationMessageBoxController::applyInitialText);
)

OFConversationMessageBoxController::~OFConversationMessageBoxController() {
    NSObject::cancelPreviousPerformRequests(this);
}

std::string OFConversationMessageBoxController::getFormSubmissionUrl() {
    // Conversation id 42 gives "discussions/42/posts.xml". The id is read at the time of the call,
    // so it must be set before a message is sent.
    return NSFormat("discussions/%@/posts.xml", mConversationId);
}

std::string OFConversationMessageBoxController::singularResourceName() { return OFForumPost::getResourceName(); }

void OFConversationMessageBoxController::addHiddenParameters(OFISerializer* parameterStream) {
    parameterStream->ioNSStringToKey("post[body]", mMessageField ? mMessageField->text() : std::string());
}

void OFConversationMessageBoxController::onSubmitForm(NSObject* sender) {
    // Only a zero-length text counts as empty: a single space is still submitted.
    if (!mMessageField || mMessageField->text().empty()) {
        if (mMessageField) mMessageField->resignFirstResponder();
        return;
    }
    OFFormControllerHelper::onSubmitForm(sender);
}

void OFConversationMessageBoxController::onBeforeFormSubmitted() {
    // The base has read the text by now: what is sent stays as typed.
    if (!mMessageField) return;
    // The copy must come before the field is emptied, or a failed send would have nothing to
    // restore.
    mUnsentText = mMessageField->text();
    mMessageField->setText("");
    mMessageField->resignFirstResponder();
}

void OFConversationMessageBoxController::viewDidLoad() {
    OFFormControllerHelper::viewDidLoad();
    UIView* own = view();
    if (VuzoVedev::isLargeScreen()) {
        own->setFrame(CGRectMake(0, 0, VuzoVedev::getDashboardBounds().size.width, kHeight));
    } else {
        own->setBackgroundColor(UIColor::colorWithRed(0.914f, 0.914f, 0.914f, 1.0f));
        if (mMessageField) {
            CGRect r = mMessageField->frame();
            r.size.height = 22;
            mMessageField->setFrame(r);
        }
    }
    if (mBackgroundBoarderView) {
        if (UIImage* border = mBackgroundBoarderView->image()) {
            const CGSize size = border->size();
            // Caps of half the size keep the corners unscaled: a 20 by 10 image gets caps of 10
            // and 5, and only the middle stretches as the box grows.
            mBackgroundBoarderView->setImage(border->stretchableImageWithLeftCapWidth(
                static_cast<int>(size.width / 2), static_cast<int>(size.height / 2)));
        }
    }
    if (mMessageField) {
        mMessageField->setMaxLines(kMaxLines);
        mMessageField->setMinLines(1);
    }
}

void OFConversationMessageBoxController::fade(bool in, bool animated) {
    if (animated) {
        UIView::beginAnimations("conversationMessageBoxFade", nullptr);
        UIView::setAnimationDuration(0.25);
    }
    // The border view is not in this list, so its alpha stays as it is.
    for (UIView* v : {static_cast<UIView*>(mMessageField.get()), static_cast<UIView*>(mSendButton.get()),
                      mBackgroundView.get()})
        if (v) v->setAlpha(in ? 1.0f : 0.0f);
    if (animated) UIView::commitAnimations();
}

void OFConversationMessageBoxController::viewWillAppear(bool animated) {
    OFFormControllerHelper::viewWillAppear(animated);
    fade(true, animated);
    // Cancelling first leaves one pending call at most, even if the box appears twice within the
    // delay.
    NSObject::cancelPreviousPerformRequests(this, sel("applyInitialText"));
    performSelectorAfterDelay(sel("applyInitialText"), nullptr, kInitialTextDelay);
}

void OFConversationMessageBoxController::viewWillDisappear(bool animated) {
    OFFormControllerHelper::viewWillDisappear(animated);
    NSObject::cancelPreviousPerformRequests(this, sel("applyInitialText"));
    fade(false, animated);
}

void OFConversationMessageBoxController::applyInitialText() {
    if (mMessageField) mMessageField->setText(mInitialText);
}

void OFConversationMessageBoxController::onPresentingErrorDialog() {
    // Text typed while the answer was awaited is kept, not overwritten by the failed message.
    if (mMessageField && mMessageField->text().empty()) mMessageField->setText(mUnsentText);
    mUnsentText.clear();
}
