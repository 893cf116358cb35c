#pragma once
// A post of a forum thread ("ForumPost"): the author's picture and name, the
// game they last played, and the body in full: the cell grows with the body
// and is never lower than kMinimumHeight.
#include "Foundation/Ref.h"
#include "OFTableCellHelper.h"

class OFImageView;
class OFUser;
class UILabel;
class UIView;

class OFForumPostCell : public OFTableCellHelper {
    NS_CLASS(OFForumPostCell, OFTableCellHelper)

    static constexpr float kMinimumHeight = 58;

    void onResourceChanged(NSObject* resource) override;
    void layoutSubviews() override;

    // The author's profile (the picture's button).
    void _goToProfile();

    UIView* contentWrapperView() const { return mContentWrapperView; }
    OFImageView* authorPictureView() const { return mAuthorPictureView; }
    UILabel* authorLabel() const { return mAuthorLabel; }
    UILabel* gameLabel() const { return mGameLabel; }
    UILabel* bodyLabel() const { return mBodyLabel; }
    OFUser* author() const { return mAuthor; }

private:
    Ref<UIView> mContentWrapperView;
    Ref<OFImageView> mAuthorPictureView;
    Ref<UILabel> mAuthorLabel;
    Ref<UILabel> mGameLabel;
    Ref<UILabel> mBodyLabel;
    OFUser* mAuthor = nullptr;  // the post keeps it
};
