#pragma once
// The view that holds a tab bar and the screens of its tabs, which are
// inserted just below the bar.
#include "UIKit/UIView.h"

class OFTabBarContainer : public UIView {
    NS_CLASS(OFTabBarContainer, UIView)

    // Autoreleased; flexible width and height.
    static OFTabBarContainer* containerWithFrame(CGRect frame);
};
