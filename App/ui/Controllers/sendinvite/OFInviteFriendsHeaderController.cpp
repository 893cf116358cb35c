/*
 * Runs the message's text view and sizes the header to fit it. One flag records whether the view
 * shows the suggested message or the user's own; beginning an edit reads it and ending one sets
 * it. The suggestion itself comes from the owning controller's definition each time.
 */
#include "OFInviteFriendsHeaderController.h"

#include "OFInviteDefinition.h"
#include "OFInviteFriendsController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFInviteFriendsHeaderController, UIViewController,
    cls.field("inviteText", &OFInviteFriendsHeaderController::mInviteText);
    cls.field("titleLabel", &OFInviteFriendsHeaderController::mTitleLabel);
    cls.field("inviteFriendsController", &OFInviteFriendsHeaderController::mInviteFriendsController);
)

OFInviteFriendsHeaderController::~OFInviteFriendsHeaderController() = default;

void OFInviteFriendsHeaderController::awakeFromNib() {
    UIViewController::awakeFromNib();
    if (mInviteText) {
        mInviteText->setFont(UIFont::systemFontOfSize(11));
        mInviteText->setTextColor(UIColor::colorWithRed(0.349f, 0.349f, 0.349f, 1.0f));
        mInviteText->setDelegate(this);
    }
    mInviteTextHasDefaultText = true;
}

void OFInviteFriendsHeaderController::textViewDidBeginEditing(UITextView* textView) {
    // Only the suggestion is cleared. After "Hi" was typed the flag is false, so a later edit
    // starts from "Hi".
    if (mInviteTextHasDefaultText && textView) textView->setText("");
}

void OFInviteFriendsHeaderController::textViewDidEndEditing(UITextView* textView) {
    if (!textView) return;
    // Without an owner or a definition the suggestion is empty, and an emptied view then stays
    // empty.
    OFInviteDefinition* definition = mInviteFriendsController ? mInviteFriendsController->definition() : nullptr;
    const std::string suggested = definition ? definition->suggestedSenderMessage() : std::string();
    if (!textView->text().empty() && textView->text() != suggested) {
        mInviteTextHasDefaultText = false;
    } else {
        mInviteTextHasDefaultText = true;
        textView->setText(suggested);
    }
}

void OFInviteFriendsHeaderController::touchesEnded(UITouchSet* touches, UIEvent* event) {
    // A touch that reaches the header puts the keyboard away, which ends the edit.
    if (mInviteText) mInviteText->resignFirstResponder();
    UIViewController::touchesEnded(touches, event);
}

void OFInviteFriendsHeaderController::resizeView(UIView* parent) {
    UIView* own = view();
    float height = own->frame().size.height;
    if (mInviteText && mInviteText->superview()) {
        // The frame is in its superview's coordinates, so it is converted first. A text view at y
        // 60 with height 80 gives a header of 150.
        CGRect r = mInviteText->superview()->convertRectToView(mInviteText->frame(), own);
        height = r.origin.y + r.size.height + 10;
    }
    own->setFrame(CGRectMake(0, 0, parent ? parent->frame().size.width : own->frame().size.width, height));
    own->layoutIfNeeded();
}
