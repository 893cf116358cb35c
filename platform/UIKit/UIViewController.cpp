/*
 * Keeps one lazily loaded view per controller, drops it on a memory warning, and runs modal
 * presentation. Presented controllers form a chain: modal_ owns the next one up, parent_ is a bare
 * pointer back down. Presenting and dismissing send the will-callbacks, move the view, then end in
 * finishModal, called directly or by the slide's completion. modalTransition_ blocks dismissal
 * until then.
 */
#include "UIKit/UIViewController.h"

#include <cmath>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/NSBundle+UINibLoading.h"
#include "UIKit/UIAnimationCompletion.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIHeldOrientation.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

// The edit item and the notification observer reach their methods through these selector strings,
// so a rename has to change both places.
NS_IMPLEMENT_CLASS(UIViewController, UIResponder,
    cls.method("memoryWarningNotification:", &UIViewController::memoryWarningNotification);
    cls.method("toggleEditing", &UIViewController::toggleEditing);
    cls.method("viewDidLoad", &UIViewController::viewDidLoad);
    cls.method("loadView", &UIViewController::loadView);
    cls.method("setView:", &UIViewController::setView);
)

namespace {
UIViewController::NibLoader& nibLoader() {
    // Main thread only; lives with the process. By default the layout file
    // is read with the controller as owner, which its "view" outlet fills.
    static auto* loader = new UIViewController::NibLoader(
        [](UIViewController* owner, const std::string& nibName, NSBundle* bundle) {
            return NSBundleLoadNibNamed(bundle, nibName, owner, nullptr) != nullptr;
        });
    return *loader;
}
}  // namespace

// Replaces the one loader all controllers share. An empty function is accepted: loadView tests for
// it and makes a plain view.
void UIViewController::setNibLoader(NibLoader loader) { nibLoader() = std::move(loader); }

bool UIViewController::initWithNibName(const std::string& nibName, NSBundle* bundle) {
    nibName_ = nibName;
    nibBundle_ = bundle;
    observeMemoryWarnings();
    return true;
}

// A coder of another kind leaves title and layout name as they were; the memory warning is
// observed either way.
bool UIViewController::initWithCoder(NSCoder* coder) {
    observeMemoryWarnings();
    if (auto* c = NSCast<UINibCoder>(coder)) {
        if (c->containsValueForKey("title")) setTitle(c->string("title"));
        nibName_ = c->string("nibName");
    }
    return true;
}

void UIViewController::observeMemoryWarnings() {
    // One registration per controller, even if both initialisers run; the destructor reads the
    // same flag.
    if (observing_) return;
    observing_ = true;
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("memoryWarningNotification:"),
                                                       UIApplicationDidReceiveMemoryWarningNotification, nullptr);
}

// The edit item, the presented controller and the view can outlive this object through other
// references, so their bare pointers back to it are cleared. Each is compared first, because
// another controller may have taken the link over.
UIViewController::~UIViewController() {
    if (observing_) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (editButtonItem_ && editButtonItem_->target() == this) editButtonItem_->setTarget(nullptr);
    if (modal_ && modal_->parent_ == this) modal_->parent_ = nullptr;
    if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

UIView* UIViewController::view() {
    if (!view_) {
        // loadView and viewDidLoad are overridable and may drop the last outside reference to this
        // controller.
        Ref<UIViewController> keep(this);
        loadView();
        if (!view_) {
            // A loader that set nothing still leaves a view to show.
            NSLog("%s: loadView set no view", className());
            // The qualified call goes past the override that has just set nothing.
            UIViewController::loadView();
        }
        // Runs with view_ already set, so view() inside it returns at once. An override of
        // loadView has no such cover: calling view() before setView enters loadView again.
        viewDidLoad();
    }
    return view_.get();
}

void UIViewController::setView(UIView* view) {
    if (view == view_.get()) return;
    // Done before the assignment, which may release the old view. If that view has since been
    // given to another controller, its link is left alone.
    if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
    view_ = view;
    if (view) view->setViewController(this);
}

void UIViewController::loadView() {
    // Falls through to the plain view unless the loader both reports success and has left view_
    // set.
    if (!nibName_.empty() && nibLoader() && nibLoader()(this, nibName_, nibBundle_.get()) && view_) return;
    UIView* v = NSMakeAutoreleased<UIView>(
        [](UIView* v) { return v->initWithFrame(UIScreen::mainScreen()->applicationFrame()); });
    v->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(v);
}

// Uses view_ rather than view(), so walking the responder chain never loads a view; without one
// the chain ends here.
UIResponder* UIViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }

void UIViewController::didReceiveMemoryWarning() {
    if (!view_ || view_->window()) return;
    // Off screen: the view can be made again when it is next asked for.
    setView(nullptr);
    // view_ is already empty here, so an override that calls view() would load it again.
    viewDidUnload();
}

void UIViewController::memoryWarningNotification(NSObject*) {
    Ref<UIViewController> keep(this);
    didReceiveMemoryWarning();
}

void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    // An item not made yet needs nothing: navigationItem() starts it with title_.
    if (navigationItem_) navigationItem_->setTitle(title);
}

UINavigationItem* UIViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = Ref<UINavigationItem>::adopt(
        NSMake<UINavigationItem>([this](UINavigationItem* i) { return i->initWithTitle(title_); }));
    return navigationItem_.get();
}

// Starts at the parent, so a navigation controller does not find itself. A presented controller's
// parent is its presenter, so the search also climbs out of a modal into the stack beneath it.
UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = NSCast<UINavigationController>(p)) return nav;
    return nullptr;
}

// --- editing ---------------------------------------------------------------------

void UIViewController::setEditing(bool editing, bool) {
    // An override has to call this base, since editing_ is private and the item's label follows
    // it.
    editing_ = editing;
    updateEditButtonItem();
}

void UIViewController::toggleEditing() { setEditing(!editing_, true); }

UIBarButtonItem* UIViewController::editButtonItem() {
    if (!editButtonItem_) {
        editButtonItem_ = Ref<UIBarButtonItem>::adopt(NSMake<UIBarButtonItem>([this](UIBarButtonItem* i) {
            return i->initWithBarButtonSystemItem(UIBarButtonSystemItemEdit, this, sel("toggleEditing"));
        }));
        // The item may be asked for first while editing is already on, and must then read Done.
        updateEditButtonItem();
    }
    return editButtonItem_.get();
}

void UIViewController::updateEditButtonItem() {
    if (!editButtonItem_) return;
    editButtonItem_->setTitle(editing_ ? "Done" : "Edit");
    editButtonItem_->setStyle(editing_ ? UIBarButtonItemStyleDone : UIBarButtonItemStyleBordered);
}

// --- modal presentation ------------------------------------------------------------

namespace {
// Where the presented view starts: one screen down in the interface's own
// orientation (the status bar's), expressed in the window's portrait points.
CGPoint offscreenOffset(CGRect area) {
    // The window stays portrait, so in landscape the interface's "down" runs along x. For a 320 by
    // 480 area, portrait gives (0, 480) and LandscapeRight (-320, 0).
    switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case UIInterfaceOrientationPortraitUpsideDown: return CGPointMake(0, -area.size.height);
    case UIInterfaceOrientationLandscapeRight: return CGPointMake(-area.size.width, 0);
    case UIInterfaceOrientationLandscapeLeft: return CGPointMake(area.size.width, 0);
    default: return CGPointMake(0, area.size.height);
    }
}
}  // namespace

void UIViewController::presentModalViewController(UIViewController* controller, bool animated) {
    // Presenting itself would make modal_ own its own controller and parent_ a loop that
    // navigationController() could walk forever.
    if (!controller || controller == this) return;
    // modal_ stays set until finishModal, so a presentation asked for during a dismissal slide is
    // refused too.
    if (modal_) {
        NSLog("%s: already presents %s; %s is not presented", className(), modal_->className(),
              controller->className());
        return;
    }
    UIWindow* window = view_ ? view_->window() : nullptr;
    if (!window) window = UIWindow::keyWindow();
    if (!window) {
        NSLog("%s: no window to present %s in", className(), controller->className());
        return;
    }
    // Linked before the view loads and the callbacks run, so they already find presenter and
    // presented in place.
    modal_ = controller;
    controller->parent_ = this;
    Ref<UIViewController> keep(this);
    // May load the view, which puts viewDidLoad ahead of viewWillAppear.
    UIView* shown = controller->view();
    const CGRect area = window->bounds();
    viewWillDisappear(animated);
    controller->viewWillAppear(animated);
    // Upright for the player however the device is held, as alerts are.
    UITurnViewAsHeld(shown, area);
    window->addSubview(shown);
    if (!animated) {
        finishModal(controller, true, false);
        return;
    }
    const CGPoint off = offscreenOffset(area);
    // Set outside the animation block so that this jump is not animated. In portrait at 320 by 480
    // the centre starts at (160, 720) and slides to (160, 240).
    shown->setCenter(CGPointMake(CGRectGetMidX(area) + off.x, CGRectGetMidY(area) + off.y));
    modalTransition_ = true;
    Ref<UIViewController> presented(controller);
    UIView::beginAnimations("UIModalPresentation", nullptr);
    UIView::setAnimationDuration(kModalDuration);
    // The completion holds both controllers for the length of the slide. finishModal clears
    // modalTransition_; until it runs, this controller refuses to dismiss.
    UIAnimationCompletion::attach([keep, presented](bool) { keep->finishModal(presented.get(), true, true); });
    shown->setCenter(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area)));
    UIView::commitAnimations();
}

void UIViewController::dismissModalViewControllerAnimated(bool animated) {
    if (!modal_) {
        // Asked through the presenter's own view of its modal: a container
        // may show its modals its own way (the dashboard's root on the large screen).
        if (parent_ && parent_->modalViewController() == this) parent_->dismissModalViewControllerAnimated(animated);
        return;
    }
    // A dismissal asked for during a slide is dropped, not queued.
    if (modalTransition_) return;
    for (UIViewController* c = modal_.get(); c; c = c->modal_.get())
        if (c->modalTransition_) return;  // a slide above still runs
    Ref<UIViewController> keep(this);
    Ref<UIViewController> presented = modal_;
    // The whole chain above goes. The views under the topmost one were covered
    // all along: they leave at once, and their controllers refuse to dismiss
    // on their own until the chain is gone.
    UIViewController* top = presented.get();
    // If A presents B, B presents C and C presents D, dismissing from A removes the views of B and
    // C here and leaves D as top to slide. finishModal resets the flags set on B and C.
    for (; top->modal_; top = top->modal_.get()) {
        top->modalTransition_ = true;
        if (UIView* covered = top->viewIfLoaded()) covered->removeFromSuperview();
    }
    Ref<UIViewController> keepTop(top);
    UIView* shown = top->viewIfLoaded();
    top->viewWillDisappear(animated);
    viewWillAppear(animated);
    // The slide takes its area from the superview, so a top view not loaded or not in a tree is
    // finished at once.
    if (!animated || !shown || !shown->superview()) {
        finishModal(presented.get(), false, false);
        return;
    }
    const CGRect area = shown->superview()->bounds();
    const CGPoint off = offscreenOffset(area);
    modalTransition_ = true;
    UIView::beginAnimations("UIModalDismissal", nullptr);
    UIView::setAnimationDuration(kModalDuration);
    UIAnimationCompletion::attach([keep, presented](bool) { keep->finishModal(presented.get(), false, true); });
    shown->setCenter(CGPointMake(CGRectGetMidX(area) + off.x, CGRectGetMidY(area) + off.y));
    UIView::commitAnimations();
}

void UIViewController::finishModal(UIViewController* presented, bool presenting, bool animated) {
    // Cleared before the callbacks, so that a viewDidAppear may already dismiss.
    modalTransition_ = false;
    Ref<UIViewController> keep(presented);
    if (presenting) {
        viewDidDisappear(animated);
        presented->viewDidAppear(animated);
        return;
    }
    // The presented controller and every one it presented in turn, top last.
    std::vector<Ref<UIViewController>> chain;
    // The references keep each controller alive when the one below it clears modal_ in the loop.
    for (UIViewController* c = presented; c; c = c->modal_.get()) chain.push_back(Ref<UIViewController>(c));
    for (size_t i = 0; i < chain.size(); ++i) {
        UIViewController* c = chain[i].get();
        if (UIView* shown = c->viewIfLoaded()) shown->removeFromSuperview();
        if (i + 1 < chain.size()) {
            if (chain[i + 1]->parent_ == c) chain[i + 1]->parent_ = nullptr;
            c->modal_ = nullptr;
            c->modalTransition_ = false;
        }
    }
    // Unlinked before the last callbacks, so that viewDidAppear can present another controller.
    if (modal_.get() == presented) modal_ = nullptr;
    if (presented->parent_ == this) presented->parent_ = nullptr;
    chain.back()->viewDidDisappear(animated);
    viewDidAppear(animated);
}
