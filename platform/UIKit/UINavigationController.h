#pragma once
// A stack of controllers under a navigation bar: the top controller's view
// fills the space below the bar. A push slides the new view in from the
// right over kSlideDuration while the old one leaves to the left (a pop the
// other way); the outgoing controller hears will- and did-disappear, the
// incoming one will- and did-appear, and the delegate will-show before the
// slide and did-show after it. Callbacks are sent while the navigation
// controller's view is in a window; a container sends this controller's own
// appearance callbacks, which it passes to the top controller.
//
// While a slide runs a further push waits and runs after it, as on the
// platform; a pop cuts the running slide short (its ending callbacks are
// sent at once) before popping, so a controller popped during its own push
// ends cleanly.
//
// The bar's back button pops the top controller; its title is the title of
// the controller below (or that controller's back item's title).
#include <deque>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/Ref.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIViewController.h"

class UINavigationController;

// Every method is optional.
class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(UINavigationController*, UIViewController*, bool animated) {
        (void)animated;
    }
    virtual void navigationControllerDidShowViewController(UINavigationController*, UIViewController*, bool animated) {
        (void)animated;
    }
};

class UINavigationController : public UIViewController, public UINavigationBarDelegate {
    NS_CLASS(UINavigationController, UIViewController)

    static constexpr double kSlideDuration = 0.35;

    bool initWithRootViewController(UIViewController* root);
    ~UINavigationController() override;

    UINavigationControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UINavigationControllerDelegate* delegate) { delegate_ = delegate; }

    // Bottom first.
    std::vector<UIViewController*> viewControllers() const;
    void setViewControllers(const std::vector<UIViewController*>& controllers, bool animated);
    UIViewController* topViewController() const;
    // The top controller, or the modal one it presents.
    UIViewController* visibleViewController() const;

    virtual void pushViewController(UIViewController* controller, bool animated);
    // Answers the popped controller (autoreleased), nullptr at the root.
    virtual UIViewController* popViewControllerAnimated(bool animated);
    // Answer the popped controllers, top last (autoreleased; empty when none).
    virtual NSArray* popToViewController(UIViewController* controller, bool animated);
    virtual NSArray* popToRootViewControllerAnimated(bool animated);

    UINavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    virtual void setNavigationBarHidden(bool hidden, bool animated);

    // A slide is running.
    bool isTransitioning() const { return transition_.running; }
    // Pushes waiting for the running slide.
    size_t queuedPushCount() const { return queued_.size(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void setTitle(const std::string& title) override;

    // The bar asks before its back button pops: the pop is this controller's.
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    struct Transition {
        bool running = false;
        unsigned generation = 0;
        Ref<UIViewController> from, to;
        bool animated = false;
        bool removeFrom = false;  // the outgoing controller left the stack
    };
    CGRect contentFrame() const;
    bool onScreen() const;
    // Shows `to` in place of `from`, sliding forward (push) or back.
    void transition(UIViewController* from, UIViewController* to, bool forward, bool animated, bool removeFrom);
    void finishTransition(unsigned generation);
    void runQueued();
    void layoutBar();

    std::vector<Ref<UIViewController>> stack_;
    Ref<UINavigationBar> bar_;
    UINavigationControllerDelegate* delegate_ = nullptr;
    bool barHidden_ = false;
    Transition transition_;
    std::deque<std::pair<Ref<UIViewController>, bool>> queued_;
    bool popping_ = false;
};
