#pragma once
// One received invitation ("Invite"): the sender's picture, the game, who
// sent it, the sender's message, and a mark while it has not been seen.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class UILabel;
class UIView;

class OFInviteCell : public OFTableCellHelper {
    NS_CLASS(OFInviteCell, OFTableCellHelper)

    ~OFInviteCell() override;

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    OFImageView* inviteIcon() const { return mInviteIcon; }
    UILabel* gameTitle() const { return mGameTitle; }
    UILabel* invitedBy() const { return mInvitedBy; }
    UILabel* userMessage() const { return mUserMessage; }
    UIView* freshnessIndicator() const { return mFreshnessIndicator; }

private:
    Ref<OFImageView> mInviteIcon;
    Ref<UILabel> mGameTitle;
    Ref<UILabel> mInvitedBy;
    Ref<UILabel> mUserMessage;
    Ref<UIView> mFreshnessIndicator;
};
