#pragma once
// The compose screen's header ("InviteFriendsHeader"): the title and the
// message's text view. Editing starts on an empty view while it shows the
// suggested message; ending it empty or unchanged puts the suggested
// message back, which is then what is sent.
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UILabel.h"

class OFInviteFriendsController;

class OFInviteFriendsHeaderController : public UIViewController,
                                        public OFTableControllerHeader,
                                        public UITextViewDelegate {
    NS_CLASS(OFInviteFriendsHeaderController, UIViewController)

    ~OFInviteFriendsHeaderController() override;

    void awakeFromNib() override;
    void resizeView(UIView* view) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

    UITextView* inviteText() const { return mInviteText; }
    UILabel* titleLabel() const { return mTitleLabel; }
    // Not retained: the list that loaded this header as its owner.
    OFInviteFriendsController* inviteFriendsController() const { return mInviteFriendsController; }
    bool inviteTextHasDefaultText() const { return mInviteTextHasDefaultText; }

    bool textViewShouldBeginEditing(UITextView*) override { return true; }
    bool textViewShouldEndEditing(UITextView*) override { return true; }
    void textViewDidBeginEditing(UITextView* textView) override;
    void textViewDidEndEditing(UITextView* textView) override;

private:
    Ref<UITextView> mInviteText;
    Ref<UILabel> mTitleLabel;
    OFInviteFriendsController* mInviteFriendsController = nullptr;
    bool mInviteTextHasDefaultText = true;
};
