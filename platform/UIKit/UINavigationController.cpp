/*
 * Keeps a stack of view controllers and the bar's stack of items in step, and slides one
 * controller's view out as another comes in. A push or pop first changes both stacks, then calls
 * transition() if the view is loaded; that records the change in transition_, and
 * finishTransition() settles views, parent links and did-appear calls. A push made during a slide
 * waits in queued_, while a pop cuts the slide short. The bar's back button arrives here through
 * navigationBarShouldPopItem(), so item and controller are popped together.
 */
#include "UIKit/UINavigationController.h"

#include <algorithm>

#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "UIKit/UIAnimationCompletion.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UINavigationController, UIViewController)

bool UINavigationController::initWithRootViewController(UIViewController* root) {
    if (!initWithNibName("", nullptr)) return false;
    if (root) {
        root->setParentViewController(this);
        stack_.emplace_back(root);
        navigationBar()->pushItemQuietly(root->navigationItem());
    }
    return true;
}

UINavigationController::~UINavigationController() {
    for (auto& c : stack_)
        if (c->parentViewController() == this) c->setParentViewController(nullptr);
    // Queued controllers were given this parent when they were queued, so they need unlinking too.
    for (auto& [c, animated] : queued_)
        if (c->parentViewController() == this) c->setParentViewController(nullptr);
    if (bar_ && bar_->delegate() == this) bar_->setDelegate(nullptr);
}

UINavigationBar* UINavigationController::navigationBar() {
    if (!bar_) {
        const CGRect screen = UIScreen::mainScreen()->applicationFrame();
        // NSMake answers an owned reference, which adopt takes over without a second retain. The
        // bar is made on first use, so items can be pushed before the view loads.
        bar_ = Ref<UINavigationBar>::adopt(NSMake<UINavigationBar>([&](UINavigationBar* b) {
            return b->initWithFrame(CGRectMake(0, 0, screen.size.width, UINavigationBar::kHeight));
        }));
        bar_->setDelegate(this);
    }
    return bar_.get();
}

std::vector<UIViewController*> UINavigationController::viewControllers() const {
    std::vector<UIViewController*> all;
    for (const auto& c : stack_) all.push_back(c.get());
    return all;
}

UIViewController* UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

UIViewController* UINavigationController::visibleViewController() const {
    UIViewController* top = topViewController();
    if (modalViewController()) return modalViewController();
    if (top && top->modalViewController()) return top->modalViewController();
    return top;
}

void UINavigationController::setTitle(const std::string& title) { UIViewController::setTitle(title); }

// --- the view ------------------------------------------------------------------------

void UINavigationController::loadView() {
    UIView* v = NSMakeAutoreleased<UIView>(
        [](UIView* v) { return v->initWithFrame(UIScreen::mainScreen()->applicationFrame()); });
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Set before contentFrame() is called below, which reads the loaded view's bounds and would
    // otherwise fall back to the screen's.
    setView(v);
    UINavigationBar* bar = navigationBar();
    bar->setFrame(CGRectMake(0, 0, v->bounds().size.width, UINavigationBar::kHeight));
    bar->setHidden(barHidden_);
    v->addSubview(bar);
    if (UIViewController* top = topViewController()) {
        UIView* content = top->view();
        content->setFrame(contentFrame());
        content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        v->insertSubviewBelowSubview(content, bar);
    }
}

CGRect UINavigationController::contentFrame() const {
    UIView* v = viewIfLoaded();
    const CGRect b = v ? v->bounds() : UIScreen::mainScreen()->applicationFrame();
    const float top = barHidden_ ? 0 : UINavigationBar::kHeight;
    // A 320 by 460 view gives (0, 44, 320, 416) with the bar and (0, 0, 320, 460) without; a view
    // shorter than the bar gives height 0.
    return CGRectMake(0, top, b.size.width, std::max(0.0f, b.size.height - top));
}

bool UINavigationController::onScreen() const {
    UIView* v = viewIfLoaded();
    return v && v->window();
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    UINavigationBar* bar = navigationBar();
    UIViewController* top = topViewController();
    UIView* content = top ? top->viewIfLoaded() : nullptr;
    if (!isViewLoaded()) {
        bar->setHidden(hidden);
        return;
    }
    if (animated) {
        UIView::beginAnimations("UINavigationBarHiding", nullptr);
        UIView::setAnimationDuration(0.2);
    }
    bar->setHidden(false);
    // A hidden bar is moved up to y = -44, just above the view, and the content grows by the same
    // 44 points.
    bar->setFrame(CGRectMake(0, hidden ? -UINavigationBar::kHeight : 0, viewIfLoaded()->bounds().size.width,
                             UINavigationBar::kHeight));
    if (content && content->superview() == viewIfLoaded()) content->setFrame(contentFrame());
    if (animated) UIView::commitAnimations();
    if (hidden && !animated) bar->setHidden(true);
}

// --- appearance, passed to the top controller ----------------------------------------

void UINavigationController::viewWillAppear(bool animated) {
    if (UIViewController* top = topViewController()) top->viewWillAppear(animated);
}
void UINavigationController::viewDidAppear(bool animated) {
    if (UIViewController* top = topViewController()) top->viewDidAppear(animated);
}
void UINavigationController::viewWillDisappear(bool animated) {
    if (UIViewController* top = topViewController()) top->viewWillDisappear(animated);
}
void UINavigationController::viewDidDisappear(bool animated) {
    if (UIViewController* top = topViewController()) top->viewDidDisappear(animated);
}

// --- push and pop ----------------------------------------------------------------------

void UINavigationController::pushViewController(UIViewController* controller, bool animated) {
    if (!controller) return;
    if (std::any_of(stack_.begin(), stack_.end(), [&](const Ref<UIViewController>& c) { return c.get() == controller; })) {
        NSLog("UINavigationController: %s is already on the stack", controller->className());
        return;
    }
    if (transition_.running) {
        // The parent is set at once, though the controller joins the stack when runQueued() pushes
        // it after the slide.
        controller->setParentViewController(this);
        queued_.emplace_back(controller, animated);
        return;
    }
    Ref<UIViewController> from(topViewController());
    controller->setParentViewController(this);
    stack_.emplace_back(controller);
    navigationBar()->pushItemQuietly(controller->navigationItem());
    if (!isViewLoaded()) return;
    transition(from.get(), controller, true, animated, false);
}

UIViewController* UINavigationController::popViewControllerAnimated(bool animated) {
    // Ending the slide here removes the outgoing view and, on screen, sends the did-appear calls
    // before the next change starts.
    if (transition_.running) finishTransition(transition_.generation);
    if (stack_.size() < 2) return nullptr;
    Ref<UIViewController> popped = stack_.back();
    stack_.pop_back();
    navigationBar()->popItemQuietly();
    // The popped controller keeps its parent while it slides out; finishTransition() clears it.
    // With no view there is no slide, so it is cleared here.
    if (isViewLoaded()) transition(popped.get(), topViewController(), false, animated, true);
    else popped->setParentViewController(nullptr);
    return NSAutorelease(NSRetain(popped.get()));
}

NSArray* UINavigationController::popToViewController(UIViewController* controller, bool animated) {
    if (transition_.running) finishTransition(transition_.generation);
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const Ref<UIViewController>& c) { return c.get() == controller; });
    NSMutableArray* popped = NSMutableArray::array();
    if (it == stack_.end() || it + 1 == stack_.end()) return popped;
    Ref<UIViewController> from = stack_.back();
    // With A, B, C and D on the stack and B asked for, the array gets C and D, C loses its parent
    // at once and D slides out; keep is 2. The array is filled before the loop below shortens the
    // stack.
    for (auto p = it + 1; p != stack_.end(); ++p) popped->addObject(p->get());
    // The ones between leave without showing; the top one slides out.
    for (auto p = it + 1; p + 1 != stack_.end(); ++p)
        if ((*p)->parentViewController() == this) (*p)->setParentViewController(nullptr);
    const size_t keep = static_cast<size_t>(it - stack_.begin()) + 1;
    while (stack_.size() > keep) {
        stack_.pop_back();
        navigationBar()->popItemQuietly();
    }
    if (isViewLoaded()) transition(from.get(), topViewController(), false, animated, true);
    else from->setParentViewController(nullptr);
    return popped;
}

NSArray* UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return NSArray::array();
    return popToViewController(stack_.front().get(), animated);
}

void UINavigationController::setViewControllers(const std::vector<UIViewController*>& controllers, bool animated) {
    if (transition_.running) finishTransition(transition_.generation);
    Ref<UIViewController> from(topViewController());
    std::vector<Ref<UIViewController>> old = stack_;
    stack_.clear();
    std::vector<UINavigationItem*> items;
    for (UIViewController* c : controllers) {
        if (!c) continue;
        c->setParentViewController(this);
        stack_.emplace_back(c);
        items.push_back(c->navigationItem());
    }
    navigationBar()->setItems(items, animated);
    // Controllers that are in the new stack too keep their parent, and the outgoing top one is
    // left for the transition to settle.
    for (auto& o : old)
        if (o.get() != from.get() && o->parentViewController() == this &&
            std::none_of(stack_.begin(), stack_.end(), [&](const Ref<UIViewController>& c) { return c == o; }))
            o->setParentViewController(nullptr);
    UIViewController* to = topViewController();
    if (!isViewLoaded() || to == from.get()) return;
    // The old top may still be in the new stack, lower down; then it leaves the screen but keeps
    // its parent.
    const bool fromGone = std::none_of(stack_.begin(), stack_.end(), [&](const Ref<UIViewController>& c) { return c == from; });
    transition(from.get(), to, true, animated, fromGone);
}

bool UINavigationController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The back button: the pop is of the controller, which pops the item too.
    popViewControllerAnimated(true);
    // The item went with its controller, so the bar must not go on. Answering true when just the
    // root is left would let the bar pop the root's item while its controller stays.
    return false;
}

void UINavigationController::transition(UIViewController* from, UIViewController* to, bool forward, bool animated,
                                        bool removeFrom) {
    UIView* container = view();
    const bool visible = onScreen();
    Ref<UIViewController> keepFrom(from), keepTo(to);
    // The incoming view is loaded before it hears it will appear.
    UIView* toView = to ? to->view() : nullptr;
    if (visible) {
        if (from) from->viewWillDisappear(animated);
        if (to) to->viewWillAppear(animated);
        if (delegate_ && to) delegate_->navigationControllerWillShowViewController(this, to, animated);
    }
    UIView* fromView = from ? from->viewIfLoaded() : nullptr;
    const CGRect frame = contentFrame();
    if (toView) {
        toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        toView->setFrame(frame);
        container->insertSubviewBelowSubview(toView, navigationBar());
    }
    // Recorded before either way out, since finishTransition() works from it. The new generation
    // makes a completion left over from an earlier slide count for nothing.
    transition_.running = true;
    transition_.generation++;
    transition_.from = from;
    transition_.to = to;
    transition_.animated = animated && visible;
    transition_.removeFrom = removeFrom;
    const unsigned generation = transition_.generation;
    if (!transition_.animated || !toView) {
        finishTransition(generation);
        return;
    }
    const float w = frame.size.width;
    const float dir = forward ? 1.0f : -1.0f;
    // On a 320-point width a push starts the new view at x = 320 and sends the old one to -320; a
    // pop mirrors this, from -320 and to 320. The start frame is set outside the animation block,
    // so it is where the slide begins.
    toView->setFrame(CGRectOffset(frame, dir * w, 0));
    Ref<UINavigationController> keep(this);
    UIView::beginAnimations("UINavigationSlide", nullptr);
    UIView::setAnimationDuration(kSlideDuration);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseInOut);
    // The block holds the controller, so it lives until the slide reports its end.
    UIAnimationCompletion::attach([keep, generation](bool) { keep->finishTransition(generation); });
    toView->setFrame(frame);
    if (fromView && fromView != toView) fromView->setFrame(CGRectOffset(frame, -dir * w, 0));
    UIView::commitAnimations();
}

void UINavigationController::finishTransition(unsigned generation) {
    // A slide already ended (cut short by a pop) reports nothing twice.
    if (!transition_.running || generation != transition_.generation) return;
    Ref<UINavigationController> keep(this);
    // The state is copied and cleared first, because the calls below may push or pop and so start
    // a transition that overwrites it.
    Transition t = transition_;
    transition_.running = false;
    transition_.from = transition_.to = nullptr;
    UIView* toView = t.to ? t.to->viewIfLoaded() : nullptr;
    UIView* fromView = t.from ? t.from->viewIfLoaded() : nullptr;
    if (toView) {
        // What shows jumps to where the model already is.
        toView->layer()->removeAllAnimations();
        toView->setFrame(contentFrame());
    }
    if (fromView && fromView != toView) {
        fromView->layer()->removeAllAnimations();
        fromView->removeFromSuperview();
        // The slide left the outgoing view one width to the side; it goes back to the resting
        // frame, ready to be shown again.
        fromView->setFrame(contentFrame());
    }
    const bool visible = onScreen();
    if (visible) {
        if (t.from && t.from != t.to) t.from->viewDidDisappear(t.animated);
        if (t.to) t.to->viewDidAppear(t.animated);
    }
    // A callback above may have put the controller back on the stack, so it is looked up again
    // before it loses its parent.
    if (t.removeFrom && t.from && t.from->parentViewController() == this &&
        std::none_of(stack_.begin(), stack_.end(), [&](const Ref<UIViewController>& c) { return c == t.from; }))
        t.from->setParentViewController(nullptr);
    if (visible && delegate_ && t.to) delegate_->navigationControllerDidShowViewController(this, t.to.get(), t.animated);
    // Last, so a waiting push starts after the did-show call for this one.
    runQueued();
}

void UINavigationController::runQueued() {
    if (queued_.empty() || transition_.running) return;
    auto [next, animated] = queued_.front();
    queued_.pop_front();
    // Starts one push; the end of its transition calls here again for the next.
    pushViewController(next.get(), animated);
}
