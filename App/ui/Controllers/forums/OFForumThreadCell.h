#pragma once
// A forum thread ("ForumThread"): the title (after the "Sticky" mark when the
// thread is pinned), who posted last, the post count or the lock, and the
// star when the player follows the thread. Announcements use it too.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class UIImageView;
class UILabel;

class OFForumThreadCell : public OFTableCellHelper {
    NS_CLASS(OFForumThreadCell, OFTableCellHelper)

    void onResourceChanged(NSObject* resource) override;
    bool hasConstantHeight() const override { return true; }

    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* stickyLabel() const { return mStickyLabel; }
    UILabel* postsCountLabel() const { return mPostsCountLabel; }
    UILabel* lastPostByLabel() const { return mLastPostByLabel; }
    UIImageView* favoritedIcon() const { return mFavoritedIcon; }
    UIImageView* threadStatusIcon() const { return mThreadStatusIcon; }

private:
    Ref<UILabel> mTitleLabel;
    Ref<UILabel> mStickyLabel;
    Ref<UILabel> mPostsCountLabel;
    Ref<UILabel> mLastPostByLabel;
    Ref<UIImageView> mFavoritedIcon;
    Ref<UIImageView> mThreadStatusIcon;
};
