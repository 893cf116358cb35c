#pragma once
// One filled slot of a button panel: the button at the slot's origin, and a
// decoration image laid over it while it is disabled.
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class UIImage;

class OFButtonPanelEntry : public UIView {
    NS_CLASS(OFButtonPanelEntry, UIView)

    // Autoreleased: enables and shows the button and puts it at (0, 0) of an
    // entry with the button's frame.
    static OFButtonPanelEntry* entryWithButton(UIView* button);

    UIView* button() const { return button_.get(); }
    UIView* decoration() const { return decoration_.get(); }
    // An image view of the image over the button, centred; nullptr removes it.
    void replaceDecoration(UIImage* image);
    // Draws the button's own content (the icon and title views a layout puts
    // inside it) dimmed, or at full strength again. A button disables its
    // own title and image itself, not views added to it.
    void setContentDimmed(bool dimmed);
    // The alpha of dimmed content.
    static constexpr float kDimmedContentAlpha = 0.4f;

private:
    Ref<UIView> button_;
    Ref<UIView> decoration_;
};
