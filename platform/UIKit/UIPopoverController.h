#pragma once
// A floating panel showing a controller's view next to a rectangle or a bar
// item, with an arrow pointing at it (large screens only: the class answers
// to its name only on the pad profile), turned as the player holds the
// device, as alerts are. The screen is not dimmed; a tap
// outside the panel asks the delegate whether to close and, when it closes,
// tells it popoverControllerDidDismissPopover. Closing from code tells the
// delegate nothing, as on the platform. A delegate destroyed while its
// popover shows is dropped: the popover closes without calling it.
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIViewController.h"

class UIPopoverController;
class UIWindow;

enum UIPopoverArrowDirection : unsigned {
    UIPopoverArrowDirectionUp = 1u << 0,
    UIPopoverArrowDirectionDown = 1u << 1,
    UIPopoverArrowDirectionLeft = 1u << 2,
    UIPopoverArrowDirectionRight = 1u << 3,
    UIPopoverArrowDirectionAny = 0xF,
    UIPopoverArrowDirectionUnknown = 0xFFFFFFFFu,
};

// Every method is optional. Destroying a delegate detaches it.
class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate();
    virtual bool popoverControllerShouldDismissPopover(UIPopoverController*) { return true; }
    virtual void popoverControllerDidDismissPopover(UIPopoverController*) {}
};

class UIPopoverController : public NSObject {
    NS_CLASS(UIPopoverController, NSObject)

    static constexpr float kArrowSize = 13;
    static constexpr float kBorder = 8;

    bool initWithContentViewController(UIViewController* controller);
    ~UIPopoverController() override;

    UIViewController* contentViewController() const { return content_.get(); }
    void setContentViewController(UIViewController* controller) { setContentViewController(controller, false); }
    void setContentViewController(UIViewController* controller, bool animated);
    // The content's size (the controller's size for popovers unless set).
    CGSize popoverContentSize() const;
    void setPopoverContentSize(CGSize size) { setPopoverContentSize(size, false); }
    void setPopoverContentSize(CGSize size, bool animated);
    UIPopoverControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UIPopoverControllerDelegate* delegate) { delegate_ = delegate; }
    // Views whose touches go through while the popover shows.
    const std::vector<Ref<UIView>>& passthroughViews() const { return passthrough_; }
    void setPassthroughViews(const std::vector<UIView*>& views);

    bool isPopoverVisible() const { return visible_; }
    UIPopoverArrowDirection popoverArrowDirection() const { return arrow_; }

    // `rect` in `view`'s coordinates. The arrow takes the first permitted
    // direction whose side of the rectangle has room (up, down, left, right).
    void presentPopoverFromRect(CGRect rect, UIView* view, unsigned permittedArrowDirections, bool animated);
    void presentPopoverFromBarButtonItem(UIBarButtonItem* item, unsigned permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    // Without an arrow, in the middle of `view` (what action sheets shown in
    // a view do on large screens); popoverArrowDirection is then Unknown.
    void presentPopoverInCentreOfView(UIView* view, bool animated);

    // The panel's frame and the arrow's tip (while visible), on the screen
    // turned as the player holds the device: the window's coordinates when
    // it is held upright, landscape points when held sideways.
    CGRect popoverFrame() const { return frame_; }
    CGPoint arrowTip() const { return tip_; }
    // What a touch outside the panel does.
    void tappedOutside();

    static std::vector<UIPopoverController*> visiblePopovers();
    static void delegateWillGo(UIPopoverControllerDelegate* delegate);

private:
    void layoutFor(CGRect anchor, unsigned permitted);
    void present(CGRect anchor, unsigned permitted, bool animated);
    void close(bool animated, bool tellDelegate);

    Ref<UIViewController> content_;
    CGSize size_ = CGSizeZero;
    bool sizeSet_ = false;
    UIPopoverControllerDelegate* delegate_ = nullptr;
    std::vector<Ref<UIView>> passthrough_;
    bool visible_ = false;
    UIPopoverArrowDirection arrow_ = UIPopoverArrowDirectionUnknown;
    CGRect frame_ = CGRectZero;
    CGPoint tip_ = CGPointZero;
    bool centred_ = false;  // shown without an arrow, over the anchor's middle
    Ref<UIView> turned_;   // the screen as the player holds it, holding the two below
    Ref<UIView> overlay_;  // catches the touches outside the panel
    Ref<UIView> panel_;    // the frame, arrow and content
};
