#pragma once
// One subscription of the inbox ("Inbox"): a forum thread (its icon, locked
// or not) or an IM conversation (the other player's picture in the IM frame
// and the expand button that opens the row's actions), the kind, the title,
// a preview of the last post and the unread badge. The title and preview
// grow with their text up to the lines the layout gives them. Only one
// conversation is expanded at a time.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class NSIndexPath;
class OFBadgeView;
class OFImageView;
class UIButton;
class UIImageView;
class UILabel;

class OFInboxCell : public OFTableCellHelper {
    NS_CLASS(OFInboxCell, OFTableCellHelper)

    static constexpr float kForumIconWidth = 48;
    static constexpr float kConversationIconWidth = 65;
    static constexpr float kMinimumHeight = 54;

    ~OFInboxCell() override;

    void awakeFromNib() override;
    void layoutSubviews() override;
    void onResourceChanged(NSObject* resource) override;

    // The expand button.
    void toggleExpansion();
    void fixupExpandIcon();
    bool isExpanded() const;

    UILabel* typeLabel() const { return mTypeLabel; }
    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* bodyPreviewLabel() const { return mBodyPreviewLabel; }
    UIImageView* iconView() const { return mIconView; }
    OFImageView* profilePictureView() const { return mProfilePictureView; }
    OFBadgeView* unreadBadge() const { return mUnreadBadge; }
    UIButton* expandButton() const { return mExpandButton; }
    float cachedTitleMaxHeight() const { return mCachedTitleMaxHeight; }
    float cachedBodyMaxHeight() const { return mCachedBodyMaxHeight; }

private:
    NSIndexPath* pathInTable() const;

    Ref<UILabel> mTypeLabel;
    Ref<UILabel> mTitleLabel;
    Ref<UILabel> mBodyPreviewLabel;
    Ref<UIImageView> mIconView;
    Ref<OFImageView> mProfilePictureView;
    Ref<OFBadgeView> mUnreadBadge;
    Ref<UIButton> mExpandButton;
    float mCachedTitleMaxHeight = 0;
    float mCachedBodyMaxHeight = 0;
};
