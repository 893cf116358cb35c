/*
 * Builds a container with a tab bar at its foot, forwards tab requests to the bar and passes the
 * bar's events on to its own delegate. initWithFrame makes the container, then the bar, then
 * registers for memory warnings, while initWithCoder only registers. The bar can therefore be
 * absent, which is why the forwarding methods test mTabBar and do nothing without it. Image names
 * are turned into pictures here before they reach the bar.
 */
#include "OFTabBarController.h"

#include "Foundation/NSNotificationCenter.h"
#include "OFFramedNavigationController.h"
#include "OFImageLoader.h"
#include "OFTabBar.h"
#include "OFTabBarContainer.h"
#include "OFTabBarControllerDelegate.h"
#include "OFTabBarItem.h"
#include "OFViewController.h"
#include "OFWebViewManifestService.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

// The string registered here must match the selector given to addObserver in _commonInit. It leads
// to memoryWarning, which calls the public unloadAllInactiveTabs.
NS_IMPLEMENT_CLASS(OFTabBarController, UIViewController,
    cls.method("unloadAllInactiveTabs", &OFTabBarController::memoryWarning);
)

namespace {

// A cache name may only reach files below the cache root.
bool isSafeCachePath(const std::string& path) {
    // An embedded NUL is refused because it would cut the path short wherever it is later read as
    // a C string.
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Checks one slash-separated part at a time. In "a/../b" the second part spans 2 to 4, equals
    // ".." and is refused, while "a..b" is a single longer part and passes. After a trailing slash
    // start equals the size, which compare still accepts as an empty part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string OFTabBarController::cacheRootPath() {
    return OFWebViewManifestService::rootPath();
}

UIImage* OFTabBarController::OFTabImageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    static const std::string kCache = "cache:";
    if (name.compare(0, kCache.size(), kCache) == 0) {
        const std::string rest = name.substr(kCache.size());
        const std::string root = cacheRootPath();
        // The empty root must be caught here: joined as "" + "/" + rest, the name would become an
        // absolute path from the file system's root. A bare "cache:" leaves rest empty and gives
        // null too.
        if (root.empty() || !isSafeCachePath(rest)) return nullptr;
        return UIImage::imageWithContentsOfFile(root + "/" + rest);
    }
    return OFImageLoader::loadImage(name);
}

bool OFTabBarController::init() { return initWithFrame(VuzoVedev::getDashboardBounds()); }

bool OFTabBarController::initWithFrame(CGRect frame) {
    if (!UIViewController::init()) return false;
    // The container has to exist before createTabBar, which measures its bounds.
    mContainerView = OFTabBarContainer::containerWithFrame(frame);
    // During this call mTabBar is still null, so an override of createTabBar must add tabs to the
    // bar it is building; this controller's own addViewController would do nothing.
    mTabBar = createTabBar();
    if (mTabBar) {
        mTabBar->setDelegate(this);
        mContainerView->addSubview(mTabBar.get());
    }
    _commonInit();
    return true;
}

bool OFTabBarController::initWithCoder(NSCoder* coder) {
    if (!UIViewController::initWithCoder(coder)) return false;
    _commonInit();
    return true;
}

void OFTabBarController::_commonInit() {
    // The null object means the notification is accepted from any sender.
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("unloadAllInactiveTabs"),
                                                       UIApplicationDidReceiveMemoryWarningNotification, nullptr);
}

OFTabBarController::~OFTabBarController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The bar holds a plain pointer to this controller and may outlive it if something else
    // retains it, so the link is cut before the members are released.
    if (mTabBar) mTabBar->setDelegate(nullptr);
}

void OFTabBarController::loadView() {
    // Covers the initWithCoder path, where no container has been made yet.
    if (!mContainerView) mContainerView = OFTabBarContainer::containerWithFrame(VuzoVedev::getDashboardBounds());
    setView(mContainerView.get());
}

OFTabBar* OFTabBarController::createTabBar() {
    // In a container 320 wide and 480 high, the 49-point bar gets y = 431 and the full width of
    // 320. Without a container the bounds are zero and the bar gets no width.
    const CGRect bounds = mContainerView ? mContainerView->bounds() : CGRectZero;
    return NSMakeAutoreleased<OFTabBar>([&](OFTabBar* bar) {
        return bar->initWithFrame(CGRectMake(0, bounds.size.height - tabBarHeight(), bounds.size.width, tabBarHeight()));
    });
}

void OFTabBarController::addViewController(const std::string& controllerName, const std::string& name,
                                           const std::string& activeImage, const std::string& inactiveImage,
                                           const std::string& disabledImage) {
    // Names go straight to the image loader, so the "cache:" prefix is interpreted only by the
    // longer overload, through OFTabImageNamed.
    auto load = [](const std::string& n) { return n.empty() ? nullptr : OFImageLoader::loadImage(n); };
    if (mTabBar) mTabBar->addViewController(controllerName, name, load(activeImage), load(inactiveImage), load(disabledImage));
}

void OFTabBarController::addViewController(const std::string& controllerName, const std::string& disabledControllerName,
                                           const std::string& name, const std::string& activeImage,
                                           const std::string& inactiveImage, const std::string& disabledImage,
                                           const std::string& badgeValue, const std::string& badgeSelector) {
    if (!mTabBar) return;
    mTabBar->addViewController(controllerName, disabledControllerName, name, OFTabImageNamed(activeImage),
                               OFTabImageNamed(inactiveImage), OFTabImageNamed(disabledImage));
    // Relies on the bar appending the new item at the end.
    OFTabBarItem* item = mTabBar->items().back().get();
    if (!badgeValue.empty()) item->setBadgeValue(badgeValue);
    item->setBadgeSelector(badgeSelector);
}

void OFTabBarController::showTabViewControllerNamed(const std::string& controllerName, bool showAtRoot) {
    if (!mTabBar) return;
    mTabBar->showTabViewControllerNamed(controllerName, showAtRoot, true);
    // Told once the bar has returned, with the screen it then reports as selected, so a name
    // matching several tabs still leads to one call from here.
    if (mDelegate) mDelegate->tabBarControllerDidSelectViewController(this, mTabBar->selectedViewController());
}

void OFTabBarController::showTabNamed(const std::string& name, bool showAtRoot) {
    if (!mTabBar) return;
    mTabBar->showTabNamed(name, showAtRoot, true);
    if (mDelegate) mDelegate->tabBarControllerDidSelectViewController(this, mTabBar->selectedViewController());
}

void OFTabBarController::showTabAtIndex(int index, bool showAtRoot) {
    if (!mTabBar) return;
    mTabBar->showTabAtIndex(index, showAtRoot, true);
    if (mDelegate) mDelegate->tabBarControllerDidSelectViewController(this, mTabBar->selectedViewController());
}

void OFTabBarController::enableAllTabs() { if (mTabBar) mTabBar->enableAllTabs(); }
void OFTabBarController::disableInactiveTabs() { if (mTabBar) mTabBar->disableInactiveTabs(); }
void OFTabBarController::disableTabAtIndex(int index) { if (mTabBar) mTabBar->disableTabAtIndex(index); }
void OFTabBarController::disableTabNamed(const std::string& name) { if (mTabBar) mTabBar->disableTabNamed(name); }
void OFTabBarController::disableTabViewControllerNamed(const std::string& controllerName) {
    if (mTabBar) mTabBar->disableTabViewControllerNamed(controllerName);
}
void OFTabBarController::unloadAllInactiveTabs() { if (mTabBar) mTabBar->unloadAllInactiveTabs(); }
void OFTabBarController::memoryWarning() { unloadAllInactiveTabs(); }
void OFTabBarController::forceUnloadAllTabs() { if (mTabBar) mTabBar->forceUnloadAllTabs(); }
void OFTabBarController::unloadTabBarItemNamed(const std::string& controllerName) {
    if (mTabBar) mTabBar->unloadTabBarItemNamed(controllerName);
}

// OFTabBarController leaves implementsLoadViewController at its default of false, so the bar does
// not ask it for screens unless a subclass overrides that.
void OFTabBarController::tabBarDidSelectViewController(OFTabBar*, UIViewController* controller) {
    if (mDelegate) mDelegate->tabBarControllerDidSelectViewController(this, controller);
}

void OFTabBarController::tabBarDidLoadViewController(OFTabBar*, UIViewController* controller, OFTabBarItem* tab) {
    // Screens that set their own tab's badge remember the tab.
    if (auto* screen = dynamic_cast<OFViewController*>(controller)) screen->setOwningTabBarItem(tab);
    else if (auto* stack = dynamic_cast<OFFramedNavigationController*>(controller)) stack->setOwningTabBarItem(tab);
    // Comes after the tab has been handed to the screen, so the delegate meets a screen that
    // already knows its tab.
    if (mDelegate) mDelegate->tabBarControllerDidLoadViewController(this, controller, tab);
}

void OFTabBarController::tabBarWillUnloadViewController(OFTabBar*, UIViewController* controller, OFTabBarItem* tab) {
    if (mDelegate) mDelegate->tabBarControllerWillUnloadViewController(this, controller, tab);
}
