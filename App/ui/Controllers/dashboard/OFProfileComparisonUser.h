#pragma once
// One side of a two-player comparison: the player's picture and points,
// laid out by the comparison's layout file (outlets "avatar" and "score").
#include "Foundation/Ref.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class OFImageView;
class OFUser;

class OFProfileComparisonUser : public UIView {
    NS_CLASS(OFProfileComparisonUser, UIView)

    ~OFProfileComparisonUser() override;
    // The picture is turned a quarter for the landscape dashboard, whose
    // comparison layouts stand the pair on its side.
    void awakeFromNib() override;

    OFUser* user() const { return mUser.get(); }
    void setUser(OFUser* user);
    UILabel* score() const { return mScore.get(); }
    void setScore(UILabel* label) { mScore = label; }
    OFImageView* avatar() const { return mAvatar.get(); }
    void setAvatar(OFImageView* view);

private:
    Ref<OFUser> mUser;
    Ref<UILabel> mScore;
    Ref<OFImageView> mAvatar;
};
