#pragma once
// A two-state switch drawn entirely from two pictures: one while the left
// state is selected, one while the right is. A single tap flips it and sends
// value-changed; any lift of a finger redraws it. Layout files make it (and
// code may, with initWithFrame).
#include "Foundation/Ref.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"

class OFToggleControl : public UIControl {
    NS_CLASS(OFToggleControl, UIControl)

    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;

    bool isLeftSelected() const { return mIsLeftSelected; }
    // Stores the state, notifies value-changed targets (also when the state
    // stays the same) and redraws.
    void setLeftSelected(bool leftSelected);
    void setImageForLeftSelected(UIImage* image);
    void setImageForRightSelected(UIImage* image);
    UIImage* imageForLeftSelected() const { return mImageLeftSelected.get(); }
    UIImage* imageForRightSelected() const { return mImageRightSelected.get(); }

    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    // The current state's picture at (0, 0), unscaled; nothing without one.
    void drawRect(CGRect rect) override;

private:
    void applyDefaults();

    Ref<UIImage> mImageLeftSelected;
    Ref<UIImage> mImageRightSelected;
    bool mIsLeftSelected = true;
};
