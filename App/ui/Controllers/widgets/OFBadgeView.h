#pragma once
// A count badge: a pill of three images (left cap, stretched middle, right
// cap) with a number in bold white, hidden while the number is 0. A wider
// number widens the badge about its centre; the badge is never smaller than
// minimumSize.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class OFBadgeView : public UIView {
    NS_CLASS(OFBadgeView, UIView)

    static CGSize minimumSize() { return CGSizeMake(29, 29); }

    // Image names; the badge starts at the minimum size, hidden, showing "0".
    bool initWithLeftImage(const std::string& left, const std::string& right, const std::string& center);
    // Autoreleased.
    static OFBadgeView* greenBadge();
    static OFBadgeView* redBadge();

    UILabel* label() const { return valueLabel_.get(); }
    UIImageView* leftCap() const { return leftCap_.get(); }
    UIImageView* rightCap() const { return rightCap_.get(); }
    UIImageView* centerView() const { return center_.get(); }

    void setValueText(const std::string& text);
    void setValue(int value);
    int value() const;
    // Never narrower or lower than minimumSize.
    void setFrame(CGRect frame) override;

protected:
    // Builds the pieces for the present frame.
    void _commonInit(const std::string& left, const std::string& right, const std::string& center);

private:
    Ref<UIImageView> leftCap_;
    Ref<UIImageView> rightCap_;
    Ref<UIImageView> center_;
    Ref<UILabel> valueLabel_;
};
