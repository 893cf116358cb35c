#pragma once
// A controller of one view: the view it loads when first asked for, the
// rotation questions the platform asks it, its memory hooks, the appearance
// callbacks, its navigation item, modal presentation and editing. By default
// only portrait is accepted, as on the phone.
//
// Loading: the first `view()` runs loadView (the layout file named at init
// through the layout loader, else a plain view of the application frame),
// then viewDidLoad. A memory warning (the application's notification) calls
// didReceiveMemoryWarning; its base unloads a view that is in no window
// (viewDidUnload follows) so that the next `view()` loads it again.
// Subclasses that must keep their view override it without calling the base.
//
// Appearance: the four callbacks come from the navigation controller, from
// modal presentation, or from a container that sends them explicitly; adding
// a controller's view by hand sends none.
//
// Modal presentation: the presented view covers the presenter's window and
// slides up from the bottom of the interface (the status bar's orientation)
// in kModalDuration; the presenter hears will- and did-disappear around the
// slide, the presented controller will- and did-appear. Dismissal runs it
// backwards.
#include <functional>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIView.h"

class NSCoder;
class UINavigationController;

class UIViewController : public UIResponder {
    NS_CLASS(UIViewController, UIResponder)

    static constexpr double kModalDuration = 0.3;

    bool init() override { return initWithNibName("", nullptr); }
    // The layout file is loaded with the controller as owner when the view
    // is first asked for.
    virtual bool initWithNibName(const std::string& nibName, NSBundle* bundle);
    // From a layout file: the title.
    virtual bool initWithCoder(NSCoder* coder);
    ~UIViewController() override;

    const std::string& nibName() const { return nibName_; }
    NSBundle* nibBundle() const { return nibBundle_.get(); }
    // How controllers with a layout name load it (installed by the layout
    // loader): answers whether it set the controller's view.
    using NibLoader = std::function<bool(UIViewController* owner, const std::string& nibName, NSBundle* bundle)>;
    static void setNibLoader(NibLoader loader);

    // Loads the view when it is not loaded yet.
    UIView* view();
    // The view without loading it (nullptr when not loaded).
    UIView* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return view_ != nullptr; }
    // The view's next responder becomes this controller.
    virtual void setView(UIView* view);
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    // The view's superview.
    UIResponder* nextResponder() const override;

    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }

    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const {
        return orientation == UIInterfaceOrientationPortrait;
    }
    virtual void willRotateToInterfaceOrientation(int orientation, double duration) {
        (void)orientation;
        (void)duration;
    }
    // Unloads the view when it is in no window (see above).
    virtual void didReceiveMemoryWarning();

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    virtual void setTitle(const std::string& title);
    // Made on first use, titled with the controller's title.
    UINavigationItem* navigationItem();
    // The nearest navigation controller among the parents.
    UINavigationController* navigationController() const;
    // The container (navigation controller) or the presenter; not retained.
    UIViewController* parentViewController() const { return parent_; }
    void setParentViewController(UIViewController* parent) { parent_ = parent; }
    // Presented by this controller and not yet dismissed.
    // Virtual: the dashboard's root keeps its large-screen modals apart.
    virtual UIViewController* modalViewController() const { return modal_.get(); }
    virtual void presentModalViewController(UIViewController* controller, bool animated);
    // Dismisses the controller this one presented, or (when it presents
    // none) the one presenting it, as the platform does. Every controller
    // presented above the dismissed one goes with it; only the topmost is
    // seen sliding away and hears the disappearance callbacks.
    virtual void dismissModalViewControllerAnimated(bool animated);
    // True while a modal slide runs.
    bool isModalTransitionRunning() const { return modalTransition_; }

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    // An Edit item that toggles editing and turns into Done while editing.
    UIBarButtonItem* editButtonItem();

    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    CGSize contentSizeForViewInPopover() const { return popoverSize_; }
    void setContentSizeForViewInPopover(CGSize size) { popoverSize_ = size; }

    // The application's memory warning reaches every controller alive (the
    // notification's observer).
    void memoryWarningNotification(NSObject* notification);
    // The edit item's action.
    void toggleEditing();

private:
    void observeMemoryWarnings();
    void updateEditButtonItem();
    void finishModal(UIViewController* presented, bool presenting, bool animated);

    Ref<UIView> view_;
    std::string nibName_;
    Ref<NSBundle> nibBundle_;
    std::string title_;
    Ref<UINavigationItem> navigationItem_;
    Ref<UIBarButtonItem> editButtonItem_;
    UIViewController* parent_ = nullptr;
    Ref<UIViewController> modal_;
    CGSize popoverSize_ = CGSizeMake(320, 1100);
    bool editing_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    bool modalTransition_ = false;
    bool observing_ = false;
};
