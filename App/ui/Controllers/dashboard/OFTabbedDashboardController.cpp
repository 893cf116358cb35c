#include "OFTabbedDashboardController.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "OFBadgeView.h"
#include "OFImageLoader.h"
#include "OFTabBar.h"
#include "OFTabBarContainer.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardPageController.h"
#include "OFWebViewManifestService.h"
#include "UIKit/UIColor.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTabbedDashboardController, OFTabBarController)

void OFTabbedDashboardController::newTickerMessage(const std::string& message) {
    if (tickerView_) tickerView_->setText(message);
}

void OFTabbedDashboardController::textFinishedScrolling() { OFTickerProxy::getNextMessage(this); }

void OFTabbedDashboardController::onXPressed() {
    if (VuzoVedev::dashboardVisible()) VuzoVedev::dismissDashboard();
}

std::string OFTabbedDashboardController::layoutVariant() {
    if (VuzoVedev::isLargeScreen()) return "IPad";
    return VuzoVedev::isInLandscapeMode() ? "Landscape" : "Portrait";
}

std::string OFTabbedDashboardController::expandImageName(const std::string& name, const std::string& variant) {
    const size_t at = name.find("%@");
    if (at == std::string::npos) return name;
    return name.substr(0, at) + variant + name.substr(at + 2);
}

bool OFTabbedDashboardController::init() {
    const CGRect dash = VuzoVedev::getDashboardBounds();
    const float w = dash.size.width, h = dash.size.height;
    if (!OFTabBarController::initWithFrame(CGRectMake(0, kTickerHeight, w, h - kTickerHeight))) return false;
    hostView_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(dash); });
    hostView_->setOpaque(false);
    tickerView_ = NSMakeAutoreleased<OFTickerView>(
        [&](OFTickerView* t) { return t->initWithDelegate(this, CGRectMake(0, 0, w, kTickerHeight)); });
    tickerView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    hostView_->addSubview(tickerView_.get());
    hostView_->addSubview(containerView());
    hostView_->bringSubviewToFront(tickerView_.get());
    setDelegate(this);
    return true;
}

OFTabbedDashboardController::~OFTabbedDashboardController() {
    OFTickerProxy::neverMind(this);
    if (tickerView_) tickerView_->setDelegate(nullptr);
    setDelegate(nullptr);
    // Pages go before the bar that names this controller as their delegate.
    forceUnloadAllTabs();
}

void OFTabbedDashboardController::loadView() { setView(hostView_ ? hostView_.get() : containerView()); }

OFTabBar* OFTabbedDashboardController::createTabBar() {
    OFTabBar* bar = tabBar();
    if (!bar) {
        const CGRect b = containerView() ? containerView()->bounds() : CGRectZero;
        bar = NSMakeAutoreleased<OFTabBar>([&](OFTabBar* t) {
            return t->initWithFrame(CGRectMake(0, b.size.height - kBarHeight, b.size.width, kBarHeight));
        });
    }
    bar->setStyle(2);
    return bar;
}

void OFTabbedDashboardController::viewDidLoad() {
    OFTabBarController::viewDidLoad();
    OFTickerProxy::getNextMessage(this);
    OFTabBar* bar = tabBar();
    const CGSize badge = OFBadgeView::minimumSize();
    bar->setBadgeOffset(CGPointMake(0.2f * badge.width, -0.2f * badge.height));
    bar->setBackgroundColor(UIColor::colorWithRed(233.0f / 255, 233.0f / 255, 233.0f / 255, 1.0f));
    bar->setChangeZOrderOnTap(false);
    bar->setInactiveTextColor(UIColor::colorWithWhite(118.0f / 255, 1.0f));
    bar->setActiveTextColor(UIColor::colorWithRed(225.0f / 255, 1.0f, 230.0f / 255, 1.0f));
    bar->setDividerImage(OFImageLoader::loadImage("OFTabBarDivider.png"));
    bar->setPulse(false);
    _addAllViewControllers();
    if (VuzoVedev::isOnline()) setOnlineMode(this);
    else setOfflineMode(this);
}

NSDictionary* OFTabbedDashboardController::readTabFile() const {
    // A file still waiting for its download is an old one: the bundle's serves meanwhile.
    const bool valid = OFWebViewManifestService::isPathValid(kCachedTabFile);
    const std::string root = OFTabBarController::cacheRootPath();
    if (valid && !root.empty()) {
        NSDictionary* cached = NSDictionary::dictionaryWithContentsOfFile(root + "/" + kCachedTabFile);
        // A cached file without a tab list is no tab file.
        if (cached && cached->arrayForKey("tabs")) return cached;
    }
    NSBundle* bundle = VuzoVedev::getResourceBundle();
    const std::string path = bundle ? bundle->pathForResource("TabBar", "plist") : std::string();
    return path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
}

void OFTabbedDashboardController::_addAllViewControllers() {
    NSDictionary* file = readTabFile();
    NSArray* tabs = file ? file->arrayForKey("tabs") : nullptr;
    const std::string variant = layoutVariant();
    OFTabBar* bar = tabBar();
    if (!tabs || tabs->count() < 2) {
        // One page or none: it gets the whole height.
        bar->setHidden(true);
        CGRect b = bar->bounds();
        b.size.height = 0;
        bar->setBounds(b);
    }
    for (unsigned i = 0; tabs && i < tabs->count(); ++i) {
        auto* tab = dynamic_cast<NSDictionary*>(tabs->objectAtIndex(i));
        if (!tab || tab->stringForKey("controller").empty()) continue;
        addViewController(tab->stringForKey("controller"), tab->stringForKey("disabled"), tab->stringForKey("name"),
                          expandImageName(tab->stringForKey("activeImage"), variant),
                          expandImageName(tab->stringForKey("inactiveImage"), variant),
                          expandImageName(tab->stringForKey("disabledImage"), variant), "",
                          tab->stringForKey("badge"));
    }
    if (file) {
        offlineTabName_ = file->stringForKey("offlineTab");
        defaultTabName_ = file->stringForKey("defaultTab");
    }
}

void OFTabbedDashboardController::setOnlineMode(OFTabbedDashboardController* controller) {
    if (!controller) return;
    controller->enableAllTabs();
    controller->tabBar()->setOnlineStatus(true);
}

void OFTabbedDashboardController::setOfflineMode(OFTabbedDashboardController* controller) {
    if (!controller) return;
    controller->showTabViewControllerNamed(controller->offlineTab());
    controller->disableInactiveTabs();
    controller->tabBar()->setOnlineStatus(false);
}

UIViewController* OFTabbedDashboardController::tabBarLoadViewController(OFTabBar*, const std::string& name,
                                                                        OFTabBarItem*) {
    return OFTabbedDashboardPageController::pageWithController(name);
}

void OFTabbedDashboardController::tabBarControllerDidSelectViewController(OFTabBarController*, UIViewController* selected) {
    for (const auto& item : tabBar()->items()) {
        if (auto* page = dynamic_cast<OFTabbedDashboardPageController*>(item->viewController()))
            page->setIsInHiddenTab(page != selected);
    }
}
