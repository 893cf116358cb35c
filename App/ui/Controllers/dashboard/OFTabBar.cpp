/*
 * Keeps a row of tabs, remembers which is selected and how they overlap, and reports changes to an
 * optional delegate. The ways of choosing a tab by index or name lead to showTab, which activates
 * it, compares its controller before and after to notice a fresh load, and then reports. Loops
 * that can reach the delegate walk a copy of the list, because the delegate may alter it.
 * Unloading drops a tab's controller but keeps the tab, so it can be shown again. Hiding and
 * showing slide the bar by its own height and resize the selected screen in the same animation.
 */
#include "OFTabBar.h"

#include "Foundation/NSLog.h"
#include "OFControllerLoaderObjC.h"
#include "OFTabBarDelegate.h"
#include "OFTabBarItem.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

// The slide animations find their end handler by this string, so it must match the sel() text in
// hideTabBar and showTabBar.
NS_IMPLEMENT_CLASS(OFTabBar, UIView,
    cls.method("slideDidStop:", &OFTabBar::slideDidStop);
)

std::string OFTabBar::badgeValueFor(const std::string& selector) {
    // The tab file names the client's badge methods; only these may be called from it.
    static const std::pair<const char*, std::string (*)()> kBadges[] = {
        {"myRivorBadge", &VuzoVedev::myRivorBadge},
        {"nowPlayingBadge", &VuzoVedev::nowPlayingBadge},
    };
    for (const auto& [name, method] : kBadges)
        if (selector == name) return method();
    // A name outside the table calls nothing and reads as a count of zero.
    return "0";
}

bool OFTabBar::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    _commonInit();
    return true;
}

bool OFTabBar::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    _commonInit();
    return true;
}

void OFTabBar::_commonInit() {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    const CGSize size = bounds().size;
    backgroundImageView_ =
        NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(CGRectMake(0, 0, size.width, size.height)); });
    backgroundImageView_->setContentMode(UIViewContentModeScaleToFill);
    backgroundImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    backgroundImageView_->setBackgroundColor(UIColor::clearColor());
    backgroundImageView_->setOpaque(false);
    // The background goes in at the bottom, and tabs are later inserted relative to it, so it has
    // to exist before any tab is added.
    insertSubviewAtIndex(backgroundImageView_.get(), 0);
    inactiveTextColor_ = UIColor::colorWithWhite(0.5f, 1.0f);
    activeTextColor_ = UIColor::whiteColor();
    disabledTextColor_ = UIColor::colorWithWhite(0.25f, 1.0f);
}

OFTabBar::~OFTabBar() {
    // Each screen is told it disappears before its tab goes.
    for (auto& item : items_) item->setActive(false);
}

UIImage* OFTabBar::backgroundImage() const { return backgroundImageView_->image(); }
void OFTabBar::setBackgroundImage(UIImage* image) { backgroundImageView_->setImage(image); }

void OFTabBar::addViewController(const std::string& controllerName, const std::string& name, UIImage* activeImage,
                                 UIImage* inactiveImage, UIImage* disabledImage) {
    addViewController(controllerName, "", name, activeImage, inactiveImage, disabledImage);
}

void OFTabBar::addViewController(const std::string& controllerName, const std::string& disabledControllerName,
                                 const std::string& name, UIImage* activeImage, UIImage* inactiveImage,
                                 UIImage* disabledImage) {
    auto* item = NSMakeAutoreleased<OFTabBarItem>([&](OFTabBarItem* i) {
        return i->initWithParent(this, controllerName, name, activeImage, inactiveImage, disabledImage);
    });
    item->setVuzoVedevDisabledViewControllerName(disabledControllerName);
    items_.emplace_back(item);
    // Each new tab goes directly above the background and so beneath the tabs added before it:
    // where two overlap, the earlier one is on top until updateZOrder rearranges them.
    insertSubviewAboveSubview(item, backgroundImageView_.get());
    setNeedsLayout();
}

void OFTabBar::addSegmentNamed(const std::string& name, UIImage* activeImage, UIImage* inactiveImage,
                               UIImage* disabledImage) {
    auto* item = NSMakeAutoreleased<OFTabBarItem>(
        [&](OFTabBarItem* i) { return i->initWithParent(this, "", name, activeImage, inactiveImage, disabledImage); });
    items_.emplace_back(item);
    insertSubviewAboveSubview(item, backgroundImageView_.get());
}

OFTabBarItem* OFTabBar::itemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int OFTabBar::indexOfItem(const OFTabBarItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    // Also the answer for null; updateZOrder relies on this when no tab is selected.
    return -1;
}

// Tabs are handled in list order. With A, B, C and C selected, showing B deactivates A, activates
// B and tells the delegate, and only then deactivates C.
void OFTabBar::showTab(OFTabBarItem* tab, bool showAtRoot, bool notifyDelegate) {
    // The delegate may let go of the bar during these calls, so it holds itself until the end.
    Ref<OFTabBar> keep = this;
    // The delegate may change the list while it hears of the selection.
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items) {
        if (item.get() != tab) {
            item->setActive(false);
            continue;
        }
        // Both values are taken before activation, which may load the controller and which follows
        // the change of selection. They tell a first load and a second tap apart from an ordinary
        // switch.
        UIViewController* before = tab->viewController();
        OFTabBarItem* previous = selectedTab_;
        selectedTab_ = tab;
        tab->setActive(true);
        // A tab with no controller name has no screen to load, select or pop; only the tab
        // notifications below apply to it.
        if (!tab->viewControllerName().empty()) {
            if (tab->viewController() && !before && delegate_)
                delegate_->tabBarDidLoadViewController(this, tab->viewController(), tab);
            if (delegate_) delegate_->tabBarDidSelectViewController(this, selectedViewController());
            // Tapping the tab that is already selected, with its screen already loaded, returns a
            // navigation controller to its first screen. Coming from another tab leaves its stack
            // alone unless showAtRoot is set.
            const bool secondTap = before && previous == tab;
            if (showAtRoot || secondTap) {
                if (auto* nav = dynamic_cast<UINavigationController*>(tab->viewController()))
                    nav->popToRootViewControllerAnimated(true);
            }
        }
        if (notifyDelegate && delegate_) {
            // The same selection is reported three ways: by item, by name and by index. The index
            // is looked up in the live list, so it is -1 if the delegate has removed the tab by
            // then.
            delegate_->tabBarDidSelectTabItem(this, tab);
            delegate_->tabBarDidSelectTabNamed(this, tab->name());
            delegate_->tabBarDidSelectTabAtIndex(this, indexOfItem(tab));
        }
    }
    updateZOrder();
}

void OFTabBar::showTabAtIndex(int index, bool showAtRoot, bool notifyDelegate) {
    showTab(itemAt(index), showAtRoot, notifyDelegate);
}

void OFTabBar::showTabNamed(const std::string& name, bool showAtRoot, bool notifyDelegate) {
    // The loop does not stop at the first match: tabs sharing a name are shown in turn, and the
    // last one stays selected.
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (item->name() == name) showTab(item.get(), showAtRoot, notifyDelegate);
}

void OFTabBar::showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot, bool notifyDelegate) {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (item->viewControllerName() == controllerName) showTab(item.get(), showAtRoot, notifyDelegate);
}

void OFTabBar::disableTab(OFTabBarItem* tab, bool notifyDelegate) {
    if (!tab) return;
    // Disabling does not touch selectedTab_, so a selected tab that is disabled remains the
    // selected one.
    tab->setDisabled(true);
    if (notifyDelegate && delegate_) {
        delegate_->tabBarDidDisableTabItem(this, tab);
        delegate_->tabBarDidDisableTabNamed(this, tab->name());
        delegate_->tabBarDidDisableTabAtIndex(this, indexOfItem(tab));
    }
    updateZOrder();
}

void OFTabBar::disableTabAtIndex(int index, bool notifyDelegate) { disableTab(itemAt(index), notifyDelegate); }

void OFTabBar::disableTabNamed(const std::string& name, bool notifyDelegate) {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (item->name() == name) disableTab(item.get(), notifyDelegate);
}

void OFTabBar::disableTabViewControllerNamed(const std::string& controllerName, bool notifyDelegate) {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (item->viewControllerName() == controllerName) disableTab(item.get(), notifyDelegate);
}

void OFTabBar::disableInactiveTabs() {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (!item->isActive()) disableTab(item.get());
}

void OFTabBar::enableAllTabs() {
    // No delegate is told here, so the live list can be walked without a copy.
    for (const auto& item : items_) item->setDisabled(false);
    updateZOrder();
}

void OFTabBar::unloadTabBarItem(OFTabBarItem* tab) {
    if (!tab || !tab->viewController()) return;
    // The reference keeps the controller alive until the method ends. The delegate hears of the
    // unloading while the tab still has its controller, after a navigation stack has been popped
    // to its root without animation.
    Ref<UIViewController> controller = tab->viewController();
    if (auto* nav = dynamic_cast<UINavigationController*>(controller.get())) nav->popToRootViewControllerAnimated(false);
    if (delegate_) delegate_->tabBarWillUnloadViewController(this, controller.get(), tab);
    tab->setViewController(nullptr);
}

void OFTabBar::unloadTabBarItemNamed(const std::string& controllerName) {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items) {
        if (item->viewControllerName() != controllerName || !item->viewController()) continue;
        if (item.get() != selectedTab_) {
            unloadTabBarItem(item.get());
            continue;
        }
        // Any other tab will do as a stopover, and the first in the list is taken. With none to
        // step to, the screen stays loaded and the refusal is logged.
        OFTabBarItem* other = nullptr;
        for (const auto& candidate : items)
            if (candidate.get() != item.get()) {
                other = candidate.get();
                break;
            }
        if (!other) {
            NSLog("Couldn't unload OFTabBarItem %@ because it's the only one!", controllerName);
            continue;
        }
        // The selected screen cannot go while it shows: step aside, unload, come back to a fresh one.
        showTab(other);
        unloadTabBarItem(item.get());
        showTab(item.get());
    }
}

void OFTabBar::unloadAllInactiveTabs() {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (item.get() != selectedTab_ && !item->viewControllerName().empty() && item->viewController())
            unloadTabBarItem(item.get());
}

// Unlike unloadAllInactiveTabs, this includes the selected tab. It stays selected without a
// controller, so its next showTab counts as a first load.
void OFTabBar::forceUnloadAllTabs() {
    const std::vector<Ref<OFTabBarItem>> items = items_;
    for (const auto& item : items)
        if (!item->viewControllerName().empty() && item->viewController()) unloadTabBarItem(item.get());
}

// Only the first tab with this name gets the badge, and an unknown name changes nothing.
void OFTabBar::setBadgeValueForItemNamed(int value, const std::string& name) {
    for (const auto& item : items_) {
        if (item->name() != name) continue;
        item->setBadgeValue(std::to_string(value));
        return;
    }
}

void OFTabBar::setOnlineStatus(bool online) {
    for (const auto& item : items_) {
        // The status is set before the badge is refreshed, so that the refresh sees the new value.
        item->setOnlineStatus(online);
        item->refreshBadge();
    }
}

UIViewController* OFTabBar::selectedViewController() const {
    return selectedTab_ ? selectedTab_->viewController() : nullptr;
}

UIViewController* OFTabBar::_loadTabItemViewController(const std::string& controllerName, OFTabBarItem* tab) {
    // A delegate that says it implements loading takes over completely; whatever it returns is
    // used, with no second try through the shared loader.
    if (delegate_ && delegate_->implementsLoadViewController())
        return delegate_->tabBarLoadViewController(this, controllerName, tab);
    return OFControllerLoaderObjC::loader()->load(controllerName);
}

void OFTabBar::updateZOrder() {
    if (!changeZOrderOnTap_) return;
    // Makes each tab overlap the neighbour farther from the selection. With five tabs and index 2
    // selected, 0 and 1 go to the front in turn and 2, 3, 4 to the back in turn; after the last
    // two calls the order from the bottom is background, 4, 3, 0, 1, 2. With nothing selected the
    // index is -1, so all go to the back in turn and the first tab ends on top.
    const int s = indexOfItem(selectedTab_);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (static_cast<int>(i) < s) bringSubviewToFront(items_[i].get());
        else sendSubviewToBack(items_[i].get());
    }
    if (selectedTab_) bringSubviewToFront(selectedTab_);
    sendSubviewToBack(backgroundImageView_.get());
}

void OFTabBar::layoutSubviews() {
    for (size_t i = 0; i < items_.size(); ++i) {
        items_[i]->setNeedsLayout();
        // The first tab has no neighbour before it to be divided from, so its border is not shown.
        if (i == 0 && items_[i]->borderImageView()) items_[i]->borderImageView()->setHidden(true);
    }
}

void OFTabBar::hideTabBar() {
    // The slide is added to the current transform, so a second call without this test would push
    // the bar down by another height.
    if (slidOut_) return;
    slidOut_ = true;
    const float barHeight = bounds().size.height;
    UIView::beginAnimations("hideOFTabBar", nullptr);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseIn);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("slideDidStop:"));
    setTransform(CGAffineTransformTranslate(transform(), 0, barHeight));
    // The selected screen grows over the bar's place within the same animation block, so the two
    // move together.
    if (UIViewController* shown = selectedViewController()) {
        if (UIView* sup = shown->view()->superview())
            shown->view()->setFrame(CGRectMake(0, 0, sup->bounds().size.width, sup->bounds().size.height));
    }
    UIView::commitAnimations();
}

void OFTabBar::showTabBar() {
    if (!slidOut_) return;
    slidOut_ = false;
    // The bar was hidden when its last slide ended and must be visible again before this one
    // starts, or the slide would not be seen.
    setHidden(false);
    const float barHeight = bounds().size.height;
    UIView::beginAnimations("showOFTabBar", nullptr);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseOut);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("slideDidStop:"));
    setTransform(CGAffineTransformTranslate(transform(), 0, -barHeight));
    // Leaves room for the bar again: in a parent 480 high, a bar of 49 leaves the screen 431.
    if (UIViewController* shown = selectedViewController()) {
        if (UIView* sup = shown->view()->superview())
            shown->view()->setFrame(
                CGRectMake(0, 0, sup->bounds().size.width, sup->bounds().size.height - barHeight));
    }
    UIView::commitAnimations();
}

// The animation's name tells the two slides apart. The bar is hidden only once it has slid out,
// not when the slide begins.
void OFTabBar::slideDidStop(const std::string& name) { setHidden(name == "hideOFTabBar"); }
