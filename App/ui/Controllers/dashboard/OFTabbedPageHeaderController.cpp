/*
 * Turns a player's choice of tab into a selector call on another object. addTab stores the
 * selector name under the tab's name and adds a segment to the bar; the bar, whose delegate is
 * this controller, reports a choice to tabBarDidSelectTabNamed, which looks the name up and
 * performs the selector on the callback target. Without a target, choices are ignored.
 */
#include "OFTabbedPageHeaderController.h"

#include "Foundation/NSLog.h"
#include "OFSegmentedView.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "UIKit/UIColor.h"

NS_IMPLEMENT_CLASS(OFTabbedPageHeaderController, UIViewController,
    cls.field("tabBar", &OFTabbedPageHeaderController::mTabBar);
)

OFTabbedPageHeaderController::~OFTabbedPageHeaderController() {
    mCallbackTarget = nullptr;
    // The bar is reference counted and may outlive this controller. The comparison leaves alone a
    // delegate that someone else has set since.
    if (mTabBar && mTabBar->delegate() == this) mTabBar->setDelegate(nullptr);
}

void OFTabbedPageHeaderController::loadView() {
    UIViewController::loadView();
    if (mTabBar) return;
    // No layout file: the bar on a dark strip of its own.
    const float barHeight = OFSegmentedView::segmentedViewHeight();
    UIView* root = view();
    // The extra 8 points leave 4 above and 4 below the bar; across, 320 - 304 leaves 8 on each
    // side.
    root->setFrame(CGRectMake(0, 0, 320, barHeight + 8));
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->setBackgroundColor(UIColor::colorWithRed(24.0f / 255, 81.0f / 255, 80.0f / 255, 1));
    auto* bar = NSMakeAutoreleased<OFSegmentedView>(
        [&](OFSegmentedView* v) { return v->initWithFrame(CGRectMake(8, 4, 304, barHeight)); });
    root->addSubview(bar);
    mTabBar = bar;
}

void OFTabbedPageHeaderController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (mTabBar) mTabBar->setDelegate(this);
}

void OFTabbedPageHeaderController::setTabBar(OFTabBar* bar) {
    if (mTabBar && mTabBar->delegate() == this) mTabBar->setDelegate(nullptr);
    mTabBar = bar;
    if (mTabBar) mTabBar->setDelegate(this);
}

void OFTabbedPageHeaderController::addTab(const std::string& name, const std::string& selectedSelectorName) {
    view();  // the bar comes with the view
    // Must be worked out before the map is written, since after that the map is never empty. A bar
    // that already has items also means this tab is not the first.
    const bool first = mTabCallbacks.empty() && (!mTabBar || mTabBar->items().empty());
    mTabCallbacks[name] = selectedSelectorName;
    if (!mTabBar) return;
    mTabBar->addSegmentNamed(name, nullptr, nullptr, nullptr);
    mTabBar->setNeedsLayout();
    if (first) showTab(name);
}

void OFTabbedPageHeaderController::showTab(const std::string& name) {
    if (mTabBar) mTabBar->showTabNamed(name, false, false);
}

void OFTabbedPageHeaderController::setBadgeValue(int value, const std::string& tabName) {
    if (mTabBar) mTabBar->setBadgeValueForItemNamed(value, tabName);
}

void OFTabbedPageHeaderController::resizeView(UIView* other) {
    if (!other) return;
    // Takes over the width alone: a header of 320 by 50 beside a view 480 wide becomes 480 by 50.
    view()->setFrame(CGRectMake(0, 0, other->frame().size.width, view()->frame().size.height));
}

std::string OFTabbedPageHeaderController::callbackFor(const std::string& tabName) const {
    auto it = mTabCallbacks.find(tabName);
    return it == mTabCallbacks.end() ? std::string() : it->second;
}

void OFTabbedPageHeaderController::tabBarDidSelectTabNamed(OFTabBar*, const std::string& name) {
    const std::string selectorName = callbackFor(name);
    if (selectorName.empty() || !mCallbackTarget) return;
    const SEL selector = sel(selectorName);
    if (!mCallbackTarget->respondsToSelector(selector)) {
        // Would be an unrecognised selector: a mistake of the list, not a crash.
        NSLog("OFTabbedPageHeaderController: %@ does not answer %@", mCallbackTarget->className(), selectorName);
        return;
    }
    // The callback may drop the last outside reference to this header, so one is held until the
    // call returns.
    Ref<OFTabbedPageHeaderController> keep(this);
    mCallbackTarget->performSelector(selector);
}
