#pragma once
// A sheet of buttons that slides up from the bottom of the screen as the
// player holds it (the status bar's orientation) over a dimmed screen: an
// optional title, then the destructive button (red), the other buttons and
// the cancel button last, apart. Indexes follow that order: destructive 0,
// the others, cancel last.
//
// A tap on a button tells the delegate clicked, then will-dismiss; the sheet
// slides away and did-dismiss follows. dismissWithClickedButtonIndex does
// the same from code. A delegate destroyed while its sheet shows is dropped:
// the sheet closes without calling it.
//
// On a large screen the sheet shows in a popover instead: next to a
// rectangle or a bar item with an arrow, or in the middle of the view given
// to showInView, without dimming and without its cancel button; a tap
// outside the popover is the cancel button's tap (index -1 with none).
//
// Test seam, as for alerts: scriptAnswers queues button indexes, each taken
// by the next sheet shown, whose tap is delivered on the main run loop.
#include <cstddef>
#include <string>
#include <vector>

#include <memory>

#include "Foundation/Ref.h"
#include "UIKit/UIModalPanel.h"

class UIActionSheet;
class UIBarButtonItem;
class UIPopoverController;
class UIViewController;

enum UIActionSheetStyle {
    UIActionSheetStyleAutomatic = -1,
    UIActionSheetStyleDefault = 0,
    UIActionSheetStyleBlackTranslucent = 1,
    UIActionSheetStyleBlackOpaque = 2,
};

// Every method is optional. Destroying a delegate detaches it from the
// sheets that show.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate();
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet*, int) {}
    virtual void willPresentActionSheet(UIActionSheet*) {}
    virtual void didPresentActionSheet(UIActionSheet*) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet*, int) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet*, int) {}
    virtual void actionSheetCancel(UIActionSheet*) {}
};

class UIActionSheet : public UIModalPanel {
    NS_CLASS(UIActionSheet, UIModalPanel)

    static constexpr double kSlideDuration = 0.3;

    // Empty titles leave those buttons out.
    bool initWithTitle(const std::string& title, UIActionSheetDelegate* delegate, const std::string& cancelButtonTitle,
                       const std::string& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles);
    static UIActionSheet* sheetWithTitle(const std::string& title, UIActionSheetDelegate* delegate,
                                         const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles);
    ~UIActionSheet() override;

    void setTitle(const std::string& title);
    UIActionSheetDelegate* delegate() const { return delegate_; }
    void setDelegate(UIActionSheetDelegate* delegate) { delegate_ = delegate; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style);

    int cancelButtonIndex() const { return cancel_; }
    void setCancelButtonIndex(int index) { cancel_ = index; }
    int destructiveButtonIndex() const { return destructive_; }
    void setDestructiveButtonIndex(int index) { destructive_ = index; }
    int firstOtherButtonIndex() const;

    // Shows over the window of `view` (the key window when it has none).
    void showInView(UIView* view);
    // `rect` in `view`'s coordinates. On a phone both are showInView.
    void showFromRect(CGRect rect, UIView* view, bool animated);
    void showFromBarButtonItem(UIBarButtonItem* item, bool animated);
    // The popover the sheet shows in (large screens), nullptr otherwise.
    UIPopoverController* popover() const { return popover_.get(); }
    // The size the sheet takes in a popover.
    CGSize sizeInPopover() const;
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // The panel in the sheet's own coordinates (the screen as held).
    CGRect panelRect() const;

    void drawRect(CGRect rect) override;

    bool isVisible() const override;
    static std::vector<UIActionSheet*> visibleSheets();
    static void scriptAnswers(const std::vector<int>& buttonIndexes);
    static void clearScriptedAnswers();
    static size_t scriptedAnswersLeft();
    // Called by a delegate's destructor.
    static void delegateWillGo(UIActionSheetDelegate* delegate);

protected:
    std::vector<CGRect> buttonFrames() const override { return layout().buttons; }
    bool takesTaps() const override { return !dismissing_; }
    void clickButton(int buttonIndex) override { dismissWithClickedButtonIndex(buttonIndex, true); }

private:
    struct Layout {
        CGRect panel;
        CGRect title;
        std::vector<CGRect> buttons;
    };
    Layout layout() const;
    void finishDismiss(int buttonIndex);
    void beginShowing();
    // Puts the sheet in a popover; false on a phone (the sheet shows as usual).
    bool prepareForPopover();
    void presentedInPopover();
    bool inPopover() const { return popover_.get() != nullptr; }
    struct PopoverLink;

    int cancel_ = -1;
    int destructive_ = -1;
    UIActionSheetStyle style_ = UIActionSheetStyleAutomatic;
    UIActionSheetDelegate* delegate_ = nullptr;
    bool dismissing_ = false;
    Ref<UIPopoverController> popover_;
    Ref<UIViewController> popoverContent_;
    std::unique_ptr<PopoverLink> link_;
};
