/*
 * Runs the feed bar: a badge button and a sideways scrolling row of items at an edge of the
 * superview. initWithSettings reads the settings, creates the content object with the bar as its
 * delegate, builds the subviews and picks the first display state from the reachability. After
 * that setDisplay switches between loading, items, offline and error, driven by reachability,
 * notifications and the content. Items are laid out as a list of views and x positions, of which
 * only an index range near the visible part sits in the scroll view; scrolling moves that range
 * and reports which items are seen.
 */
#include "OFGameFeedView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimer.h"
#include "OFBadgeView.h"
#include "OFColor.h"
#include "OFControllerLoaderObjC.h"
#include "OFCurrentUser.h"
#include "OFEventLog.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedContent.h"
#include "NSString+VuzoVedev.h"
#include "OFGameFeedErrorItem.h"
#include "OFGameFeedItem.h"
#include "OFGameFeedLoadingView.h"
#include "OFABTesting.h"
#include "OFGameFeedTabView.h"
#include "OFGameFeedViewHelper.h"
#include "OFImageLoader.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFResourceRequest.h"
#include "OFSession.h"
#include "OFTouchView.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// The methods the view names through sel() with itself as target, for notifications, the button,
// the timer and the end of an animation, are registered here under those same names.
NS_IMPLEMENT_CLASS(OFGameFeedView, UIView,
    cls.method("onNotification:", &OFGameFeedView::onNotification);
    cls.method("onLaunchDashboard", &OFGameFeedView::onLaunchDashboard);
    cls.method("fadeInDashboardButton", &OFGameFeedView::fadeInDashboardButton);
    cls.method("animateOutDone", &OFGameFeedView::animateOutDone);
)

namespace {

constexpr const char* kNotInitialized = "You must initialize VuzoVedev before creating an OFGameFeedView.";
constexpr const char* kUGCDisabled = "GameFeed is disabled when UGC is explicitly turned off by the developer";
constexpr const char* kNoRotation =
    "GameFeed will not rotate from landscape to portrait or vice versa.  If you want this to work, you must recreate "
    "the game feed view.";

// Pairs of the developer's setting key and the name the value gets in customization_. Colours are
// stored there as strings, while the images in the next table are stored as they come.
const std::pair<const char*, const char*> kColorKeys[] = {
    {OFGameFeedSettingUsernameColor, "username_color"},
    {OFGameFeedSettingTitleColor, "title_color"},
    {OFGameFeedSettingMessageTextColor, "text_color"},
    {OFGameFeedSettingIconPositiveColor, "icon_color_positive"},
    {OFGameFeedSettingIconNegativeColor, "icon_color_negative"},
    {OFGameFeedSettingIconNeutralColor, "icon_color"},
    {OFGameFeedSettingDisclosureColor, "disclosure_color"},
    {OFGameFeedSettingCalloutTextColor, "call_out_color"},
    {OFGameFeedSettingFrameColor, "frame_color"},
    {OFGameFeedSettingHighlightedTextColor, "highlighted_color"},
};
const std::pair<const char*, const char*> kImageKeys[] = {
    {OFGameFeedSettingTabLeftImage, "tab_left_image"},
    {OFGameFeedSettingTabRightImage, "tab_right_image"},
    {OFGameFeedSettingCellBackgroundImageLandscape, "cell_background_image_landscape"},
    {OFGameFeedSettingCellBackgroundImagePortrait, "cell_background_image_portrait"},
    {OFGameFeedSettingCellHitImageLandscape, "cell_hit_image_landscape"},
    {OFGameFeedSettingCellHitImagePortrait, "cell_hit_image_portrait"},
    {OFGameFeedSettingCellDividerImageLandscape, "cell_divider_image_landscape"},
    {OFGameFeedSettingCellDividerImagePortrait, "cell_divider_image_portrait"},
    {OFGameFeedSettingProfileFrameImage, "profile_frame_image"},
    {OFGameFeedSettingSmallProfileFrameImage, "small_profile_frame_image"},
};

// Orientations 3 and 4 are the quarter turns in orientationTransform; any other number counts as
// portrait.
bool isLandscapeOrientation(int o) { return o == 3 || o == 4; }

// Rotates a bar laid out upright in interface orientation `o` onto a
// portrait superview of size (Ws, Hs): the bar's own top-left corner goes to
// the superview's corner that is top-left for the player.
CGAffineTransform orientationTransform(int o, float Ws, float Hs) {
    switch (o) {
    case 2: return CGAffineTransformMake(-1, 0, 0, -1, Ws, Hs);
    // The bar's x axis runs down the superview's right side: with Ws = 320, (0, 0) lands on (320,
    // 0) and (480, 0) on (320, 480). Case 4 is the mirror of this and runs up the left side from
    // (0, Hs).
    case 3: return CGAffineTransformMake(0, 1, -1, 0, Ws, 0);
    case 4: return CGAffineTransformMake(0, -1, 1, 0, 0, Hs);
    default: return CGAffineTransformIdentity;
    }
}

// The transform from the main screen to the view (its own and its ancestors').
CGAffineTransform transformFromMainScreen(const UIView* view) {
    CGAffineTransform t = CGAffineTransformIdentity;
    // Each view's transform is applied after those of the views inside it, so the walk has to go
    // from the inside out. Only the transform properties are gathered, not the views' centres or
    // frames.
    for (const UIView* v = view; v; v = v->superview()) t = CGAffineTransformConcat(t, v->transform());
    return t;
}

double gameFeedViewNow() { return NSDate::timeIntervalSinceReferenceDateNow(); }

}  // namespace

OFGameFeedView* OFGameFeedView::gameFeedViewWithSettings(NSDictionary* settings) {
    return NSMakeAutoreleased<OFGameFeedView>([&](OFGameFeedView* v) { return v->initWithSettings(settings); });
}

// The 100 x 100 frame only lasts until createGameFeedView sets the real one. The settings must be
// read before the content object and the subviews are made, since both take values from them. A
// false return before that point leaves those members null, which the destructor allows for.
bool OFGameFeedView::initWithSettings(NSDictionary* settings) {
    if (!UIView::initWithFrame(CGRectMake(0, 0, 100, 100))) return false;
    if (!VuzoVedev::sharedInstance()) {
        NSLog("%s", kNotInitialized);
        OFLogging::alwaysShowDeveloperWarningWithMessage(kNotInitialized);
        return false;
    }
    if (!VuzoVedev::developerAllowsUserGeneratedContent()) {
        OFLog(kOFLogRankDeveloperWarning, "%s", kUGCDisabled);
        return false;
    }
    OFEventLog::clientLog();
    customization_ = NSMutableDictionary::dictionaryWithCapacity(10);
    orientation_ = VuzoVedev::getDashboardOrientation();
    // Fixed for the life of the bar: images, sizes and layouts are chosen by it, and
    // setOrientation refuses a change that would need the other kind.
    landscape_ = VuzoVedev::isInLandscapeMode();
    readSettings(settings);
    // The tab view lies above the bar's top edge and would be cut off by clipping.
    setClipsToBounds(false);

    if (settings && settings->boolForKey(OFGameFeedSettingShowTabView)) {
        tabView_ = Ref<OFGameFeedTabView>::adopt(
            NSMake<OFGameFeedTabView>([](OFGameFeedTabView* t) { return t->initWithFrame(CGRectZero); }));
        // The alignment goes first because a null branding image, further down, loads the default
        // for the alignment set at that time.
        tabView_->setAlignment(settings->intForKey(OFGameFeedSettingTabAlignment));
        tabView_->setIcon(dynamic_cast<UIImage*>(settings->objectForKey(OFGameFeedSettingTabIcon)));
        tabView_->setText(settings->stringForKey(OFGameFeedSettingTabText));
        tabView_->setBrandingTabImage(dynamic_cast<UIImage*>(settings->objectForKey(OFGameFeedSettingTabBrandingImage)));
        addSubview(tabView_);
    }

    // Starting from no state makes the first setDisplay count as a change, so its one-time steps,
    // such as hiding the badge or logging the offline event, take place.
    display_ = DisplayNone;
    content_ = Ref<OFGameFeedContent>::adopt(NSMake<OFGameFeedContent>([&](OFGameFeedContent* c) {
        return c->initWithDelegate(this, customization_, testConfigFilename_, testFeedFilename_);
    }));
    createGameFeedView();
    observeNotifications();

    NSMutableDictionary* params = NSMutableDictionary::dictionaryWithCapacity(3);
    params->setObject(NSString::stringWithString(landscape_ ? "landscape" : "portrait"), "orientation");
    params->setObject(NSNumber::numberWithBool(animateInWhenBecomesVisible_), "animation");
    params->setObject(NSString::stringWithString(alignment_ == AlignmentTop      ? "top"
                                                 : alignment_ == AlignmentCustom ? "custom"
                                                                                 : "bottom"),
                      "placement");
    OFGameFeedContent::logEvent("initialized", params);

    OFReachability::addObserver(this);
    const int status = OFReachability::reachability();
    // With the state not known yet nothing is requested; the bar shows loading until
    // reachabilityChangedFrom brings an answer, which leads to a request or to the offline item.
    if (status == OFReachabilityUnknown) {
        setDisplay(DisplayLoading);
    } else if (OFReachability::isConnectedToInternet()) {
        // The loading state is set before the request, so that a state the request may lead to at
        // once is not overwritten.
        setDisplay(DisplayLoading);
        refresh();
    } else {
        setDisplay(DisplayOffline);
    }
    // If the approval screen is already open, its appearing was announced before this view
    // listened. approvalScreenDidDisappear shows the bar again.
    if (VuzoVedev::isApprovalScreenOpen()) setHidden(true);

    // The helper stands between the view and the session, and is also the target of the loading
    // view's removal. Its pointer back to the view is cleared in the destructor, so it may outlive
    // the view.
    helper_ = Ref<OFGameFeedViewHelper>::adopt(NSMake<OFGameFeedViewHelper>([](OFGameFeedViewHelper* h) { return h->init(); }));
    helper_->setGameFeedView(this);
    if (OFSession* session = VuzoVedev::session()) session->addObserver(helper_);
    return true;
}

// Cuts the ways back to this view from objects that may live longer. helper_ is made at the end of
// a successful init, so having one also tells that the reachability observer was added; an init
// that stopped early has nothing to undo there.
OFGameFeedView::~OFGameFeedView() {
    if (content_) content_->detach();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (helper_) {
        OFReachability::removeObserver(this);
        if (OFSession* session = VuzoVedev::session()) session->removeObserver(helper_);
        helper_->setGameFeedView(nullptr);
    }
    if (fadeInButtonTimer_) fadeInButtonTimer_->invalidate();
    if (scrollView_) scrollView_->setDelegate(nullptr);
}

// Null settings leave the members at their defaults and customization_ empty.
void OFGameFeedView::readSettings(NSDictionary* settings) {
    if (!settings) return;
    alignment_ = settings->intForKey(OFGameFeedSettingAlignment);
    animateInWhenBecomesVisible_ = settings->boolForKey(OFGameFeedSettingAnimateIn);
    // A value that is not an OFColor is skipped. The string form is what setDisplay parses again
    // when it colours the error icon.
    for (auto [key, custom] : kColorKeys)
        if (auto* color = dynamic_cast<OFColor*>(settings->objectForKey(key)))
            customization_->setObject(NSString::stringWithString(color->toString()), custom);
    for (auto [key, custom] : kImageKeys)
        if (NSObject* value = settings->objectForKey(key)) customization_->setObject(value, custom);
    backgroundImageLandscape_ = dynamic_cast<UIImage*>(settings->objectForKey(OFGameFeedSettingFeedBackgroundImageLandscape));
    backgroundImagePortrait_ = dynamic_cast<UIImage*>(settings->objectForKey(OFGameFeedSettingFeedBackgroundImagePortrait));
    testConfigFilename_ = settings->stringForKey(OFGameFeedSettingTestConfigFilename);
    testFeedFilename_ = settings->stringForKey(OFGameFeedSettingTestFeedFilename);
}

void OFGameFeedView::observeNotifications() {
    // The names here and the branches of onNotification belong together: a name added only here
    // arrives and is ignored. The null object means that the sender does not matter.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    for (const char* name :
         {"gameFeedShouldRefresh", OFNSNotificationParentalControlsChanged, OFNSNotificationAnnouncementRead,
          OFNSNotificationUnreadInboxCountChanged, OFNSNotificationUnviewedChallengeCountChanged,
          OFNSNotificationPendingFriendCountChanged, OFNSNotificationUnreadAnnouncementCountChanged,
          "gameFeedShouldDisplayOfflineItem", OFNSNotificationDashboardWillDisappear,
          OFNSNotificationApprovalScreenDidAppear, OFNSNotificationApprovalScreenDidDisappear,
          UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification})
        center->addObserver(this, sel("onNotification:"), name, nullptr);
}

void OFGameFeedView::onNotification(NSNotification* notification) {
    // A null notification becomes an empty name instead of being dereferenced.
    const std::string name = notification ? notification->name() : std::string();
    if (name == "gameFeedShouldRefresh" || name == OFNSNotificationParentalControlsChanged ||
        name == OFNSNotificationAnnouncementRead || name == UIApplicationWillEnterForegroundNotification)
        refresh();
    else if (name == OFNSNotificationUnreadInboxCountChanged || name == OFNSNotificationUnviewedChallengeCountChanged ||
             name == OFNSNotificationPendingFriendCountChanged || name == OFNSNotificationUnreadAnnouncementCountChanged)
        badgeCountChanged();
    else if (name == "gameFeedShouldDisplayOfflineItem") shouldDisplayOfflineItem();
    else if (name == OFNSNotificationDashboardWillDisappear) dashboardDisappearing();
    else if (name == OFNSNotificationApprovalScreenDidAppear) approvalScreenDidAppear();
    else if (name == OFNSNotificationApprovalScreenDidDisappear) approvalScreenDidDisappear();
    else if (name == UIApplicationDidBecomeActiveNotification) applicationDidBecomeActive();
}

// --- geometry ------------------------------------------------------------------------

void OFGameFeedView::createGameFeedView() {
    // Builds the subviews from back to front: touch view, badge touch view, scroll view. The
    // loading view is made here too but not added; setDisplay does that. Without a large screen
    // the bar is 320 x 76 in portrait and 480 x 62 in landscape; on a large one it is 768 or 1024
    // wide with the same heights.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const bool large = VuzoVedev::isLargeScreen();
    const bool wideLarge = large && VuzoVedev::isInLandscapeModeOniPad();
    badgeView_ = OFBadgeView::redBadge();
    float w = large ? (wideLarge ? 1024 : 768) : 320;
    float h, s, y, sw, sh, scrollWidth;
    UIImage* background;
    std::string badgeIcon;
    CGRect badgeFrame;
    if (!landscape_) {
        background = backgroundImagePortrait_ ? backgroundImagePortrait_.get()
                                              : OFImageLoader::loadImage(alignment_ == AlignmentTop
                                                                             ? "OFGameFeedViewBackgroundTopPortrait.png"
                                                                             : "OFGameFeedBackgroundBottom.png");
        badgeIcon = "OFGameFeedBadgeIcon.png";
        badgeFrame = CGRectMake(35, 5, 16, 16);
        // s is the side of the square badge button, y its top and h the bar's height.
        // layoutFeedItems and place repeat the heights 76 and 62, so a change has to be made there
        // too.
        s = 65, y = 7, h = 76;
        sw = screen.size.width, sh = screen.size.height;
        scrollWidth = 232;
    } else {
        if (!large) w = 480;
        background = backgroundImageLandscape_ ? backgroundImageLandscape_.get()
                                               : OFImageLoader::loadImage(alignment_ == AlignmentTop
                                                                              ? "OFGameFeedViewBackgroundTopLandscape.png"
                                                                              : "OFGameFeedBackgroundBottomLandscape.png");
        badgeIcon = "OFGameFeedBadgeIconLandscape.png";
        badgeFrame = CGRectMake(25, 5, 16, 16);
        s = 57, y = 5, h = 62;
        // The screen's bounds are taken as portrait whichever way the device is held, so landscape
        // swaps the sides.
        sw = screen.size.height, sh = screen.size.width;
        // Paging is on, so this width is also the length of one page: 614 and 921 are two and
        // three times 307.
        scrollWidth = large ? (wideLarge ? 921 : 614) : 307;
    }
    badgeView_->setFrame(badgeFrame);
    // Centred at the bottom edge: on a 320 x 480 screen this gives (0, 404, 320, 76) in portrait
    // and (0, 258, 480, 62) in landscape. place() sets the final position once there is a
    // superview, unless the alignment is custom.
    setFrame(CGRectMake(static_cast<int>(sw - w) / 2, static_cast<int>(sh) - h, w, h));

    // Covers the whole bar behind the other views, because the scroll view is narrower than the
    // bar. Its receiver, set below, is the scroll view, so a drag that begins beside the scroll
    // view can still scroll.
    touchView_ = Ref<OFTouchView>::adopt(NSMake<OFTouchView>([&](OFTouchView* t) { return t->initWithFrame(CGRectMake(0, 0, w, h)); }));
    addSubview(touchView_);

    createLoadingView();

    scrollView_ = Ref<UIScrollView>::adopt(
        NSMake<UIScrollView>([&](UIScrollView* v) { return v->initWithFrame(CGRectMake(kBadgeWidth, 0, scrollWidth, h)); }));
    scrollView_->setDelegate(this);
    scrollView_->setPagingEnabled(true);
    // Items beyond the one page the scroll view covers must stay visible up to the end of the bar.
    scrollView_->setClipsToBounds(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAlwaysBounceHorizontal(true);
    scrollView_->setBackgroundColor(UIColor::clearColor());
    touchView_->setReceiver(scrollView_);
    touchView_->setForwardSubviewTouches(large);
    // The bar's background tiles its image; the view draws it itself, as a
    // layer's background is filled with plain colours only.
    background_ = background;
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setNeedsDisplay();
    // The flexible top margin keeps the bar at the bottom edge when the superview changes its
    // height.
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    addSubview(scrollView_);

    // The badge button lies at a negative x in the scroll view, outside its bounds, where touches
    // do not reach it. This view covers the same spot in the bar's own coordinates and hands them
    // on.
    badgeTouchView_ = Ref<OFTouchView>::adopt(NSMake<OFTouchView>([&](OFTouchView* t) { return t->initWithFrame(CGRectMake(0, y, s, s)); }));
    insertSubviewBelowSubview(badgeTouchView_, scrollView_);
    // From the bar's coordinates to the scroll view's, whose left edge is kBadgeWidth into the
    // bar; the badge then scrolls away together with its button.
    CGRect f = badgeView_->frame();
    f.origin.x -= kBadgeWidth;
    badgeView_->setFrame(f);
    badgeButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    badgeButton_->setFrame(CGRectMake(-kBadgeWidth, y, s, s));
    badgeButton_->setBackgroundImage(OFImageLoader::loadImage(badgeIcon), UIControlStateNormal);
    badgeButton_->addTarget(this, sel("onLaunchDashboard"), UIControlEventTouchUpInside);
    scrollView_->addSubview(badgeButton_);
    badgeView_->setValue(static_cast<int>(OFCurrentUser::VuzoVedevBadgeCount()));
    badgeTouchView_->setReceiver(badgeButton_);
    // Added after the button so that the count is drawn on top of it.
    scrollView_->addSubview(badgeView_);
}

// The new view is not in the bar yet, so a bar that is loading sets its state again to show it. As
// the state itself stays the same, the badge is not hidden a second time.
void OFGameFeedView::setUseCustomLoading(bool use) {
    if (use == useCustomLoading_) return;
    useCustomLoading_ = use;
    createLoadingView();
    if (display_ == DisplayLoading) setDisplay(DisplayLoading);
}

// Replaces the loading view without adding the new one to the bar. It takes its size from the bar,
// so the bar's frame has to be set first.
void OFGameFeedView::createLoadingView() {
    if (loadingView_) loadingView_->removeFromSuperview();
    const CGRect f = frame();
    if (useCustomLoading_) {
        auto* custom = NSMakeAutoreleased<OFGameFeedLoadingView>(
            [&](OFGameFeedLoadingView* v) { return v->initWithFrame(CGRectMake(0, 0, bounds().size.width, bounds().size.height)); });
        // May be null while the customization holds no texts; the view then keeps its default
        // line.
        custom->setLoadingTextArray(customization_->arrayForKey("loading_text"));
        loadingView_ = custom;
        return;
    }
    UIView* container = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, f.size.width, f.size.height)); });
    container->setUserInteractionEnabled(false);
    auto* spinner = NSMakeAutoreleased<UIActivityIndicatorView>(
        [](UIActivityIndicatorView* a) { return a->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray); });
    // Spinner and label are placed around the middle as a pair: in a bar 320 wide the spinner's
    // centre is at 100 and the label starts at 117.
    spinner->setCenter(CGPointMake(f.size.width / 2 - 60, f.size.height / 2));
    spinner->startAnimating();
    auto* label = NSMakeAutoreleased<UILabel>([&](UILabel* l) {
        return l->initWithFrame(CGRectMake(f.size.width / 2 - 43, f.size.height / 2 - 30, 200, 60));
    });
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::fontWithName("Helvetica", 12));
    label->setTextColor(UIColor::colorWithRed(0.5f, 0.5f, 0.5f, 1));
    label->setText("Loading GameFeed");
    container->addSubview(spinner);
    container->addSubview(label);
    loadingView_ = container;
}

void OFGameFeedView::drawRect(CGRect rect) {
    if (!background_) return;
    background_->drawAsPatternInRect(rect);
}

// --- display states ------------------------------------------------------------------

NSMutableDictionary* OFGameFeedView::customization() const { return customization_; }
// Null until the content object exists, so callers test the result.
NSMutableArray* OFGameFeedView::feedItems() const { return content_ ? content_->feedItems() : nullptr; }

// Setting the current state again is allowed and repeats the layout, while steps meant for a real
// change compare with the previous state p. The items state returns early and leaves the loading
// view where it is, to be removed by beginLoadingAnimation or the invocation it hands out; the
// other states first clear the bar and then add their own view.
void OFGameFeedView::setDisplay(int s) {
    const int p = display_;
    display_ = s;
    if (s == DisplayItems) {
        if (serverErrorItem_) serverErrorItem_->removeFromSuperview();
        if (offlineItem_) offlineItem_->removeFromSuperview();
        scrollView_->setScrollEnabled(true);
        if (p == DisplayLoading) beginLoadingAnimation();
        layoutFeedItems();
        return;
    }
    if (loadingView_) loadingView_->removeFromSuperview();
    if (serverErrorItem_) serverErrorItem_->removeFromSuperview();
    if (offlineItem_) offlineItem_->removeFromSuperview();
    detachAllItems();
    // With the content as large as the frame and scrolling off, a state item can't be dragged
    // away.
    scrollView_->setContentSize(scrollView_->frame().size);
    scrollView_->setScrollEnabled(false);
    // Where the state items start: just right of the badge.
    const float x = static_cast<int>(badgeView_->frame().origin.x + badgeView_->frame().size.width);
    auto placeStateItem = [&](UIView* item) {
        CGRect f = item->frame();
        f.origin = CGPointMake(x, 6);
        item->setFrame(f);
        scrollView_->addSubview(item);
    };
    if (s == DisplayLoading) {
        if (!loadingView_->superview()) {
            addSubview(loadingView_);
            // beginLoadingAnimation may have faded this same view to 0 earlier.
            loadingView_->setAlpha(1);
            // Adding put the loading view on top; the plain one goes back under the scroll view,
            // which carries the badge.
            if (!useCustomLoading_) bringSubviewToFront(scrollView_);
        }
        // Only on entering the state: the badge is hidden and comes back after half a second.
        // Doing it on each call would make it blink and push the timer on.
        if (p != DisplayLoading) {
            badgeButton_->setAlpha(0);
            badgeView_->setAlpha(0);
            if (fadeInButtonTimer_) fadeInButtonTimer_->invalidate();
            fadeInButtonTimer_ = NSTimer::scheduledTimerWithTimeInterval(0.5, this, sel("fadeInDashboardButton"), nullptr, false);
        }
    } else if (s == DisplayOffline) {
        // The event is logged once per change to offline, not on repeated calls.
        if (p != DisplayOffline) OFGameFeedContent::logEvent("game_feed_offline");
        // Loaded on first use and kept. If the layout can't be loaded the pointer stays null,
        // nothing is placed, and the next call tries again.
        if (!offlineItem_)
            offlineItem_ = OFControllerLoaderObjC::loader()->loadView(landscape_ ? "OFGBIOfflineLandscape" : "OFGBIOffline");
        if (offlineItem_) placeStateItem(offlineItem_);
    } else if (s == DisplayServerError) {
        // The icon is coloured only when the view is made, so a later change of the customization
        // does not reach a view already loaded.
        if (!serverErrorItem_) {
            serverErrorItem_ = OFControllerLoaderObjC::loader()->loadView("GBIServerError");
            // The icon takes the customization's warning colour.
            auto* error = dynamic_cast<OFGameFeedErrorItem*>(serverErrorItem_.get());
            if (error && error->icon()) {
                NSString* name = dynamic_cast<NSString*>(customization_->objectForKey("icon_color_negative"));
                // Without a string in the customization the fallback colour is used; a string that
                // can't be parsed leaves the icon as it was loaded.
                std::optional<OFColorComponents> c = OFStringToColor(name ? name->string() : "#FFAC11");
                if (c)
                    error->icon()->setImage(OFGameFeedItem::colorizeImage(
                        error->icon()->image(), UIColor::colorWithRed(c->red, c->green, c->blue, c->alpha)));
            }
        }
        if (serverErrorItem_) placeStateItem(serverErrorItem_);
    }
}

void OFGameFeedView::shouldDisplayOfflineItem() { setDisplay(DisplayOffline); }

void OFGameFeedView::fadeInDashboardButton() {
    // Forgets the timer, which has either fired or just been invalidated by beginLoadingAnimation.
    fadeInButtonTimer_ = nullptr;
    UIView::beginAnimations("OFGameFeedBadgeFadeIn", nullptr);
    UIView::setAnimationDuration(0.5);
    badgeButton_->setAlpha(1);
    badgeView_->setAlpha(1);
    UIView::commitAnimations();
}

void OFGameFeedView::beginLoadingAnimation() {
    if (useCustomLoading_ && loadingView_) {
        UIView::beginAnimations("OFGameFeedLoadingFadeOut", nullptr);
        UIView::setAnimationDuration(0.5);
        loadingView_->setAlpha(0);
        UIView::commitAnimations();
    }
    // Read before the fade-in below, which sets the alpha to 1 at once even though the change
    // shows gradually. 0 means that the badge has not come in yet; the items then wait half a
    // second longer so that it comes first.
    const float a = badgeButton_->alpha();
    if (a == 0) {
        if (fadeInButtonTimer_) fadeInButtonTimer_->invalidate();
        fadeInDashboardButton();
    }
    NSMutableArray* items = feedItems();
    // With no items there is no fade to hand the removal to, so the loading view goes right away.
    if (!items || items->count() == 0) {
        removeLoadingView();
        return;
    }
    bool first = true;
    for (NSObject* o : *items) {
        auto* item = dynamic_cast<OFGameFeedItem*>(o);
        if (!item) continue;
        // The first item alone carries the call that removes the loading view, since one removal
        // is enough. It is addressed to helper_ and not to this view, so a late call finds an
        // object whose link to a destroyed view has been cleared.
        if (first) item->fadeInAfterSeconds(a == 0 ? 0.5 : 0, OFInvocation::invocationForTarget(helper_, sel("removeLoadingView")));
        else if (item->superview() == scrollView_.get()) item->fadeInAfterSeconds(a == 0 ? 1.0 : 0.5, nullptr);
        else item->setAlpha(1);  // off screen: nobody would see it fade
        first = false;
    }
}

void OFGameFeedView::removeLoadingView() {
    if (loadingView_) loadingView_->removeFromSuperview();
}

// Gives each item its place and rebuilds the two parallel lists, views and x positions, then lets
// attachItemsNearScreen choose which of them enter the scroll view. The copies in previous also
// hold on to the old views while the lists are cleared.
void OFGameFeedView::layoutFeedItems() {
    NSMutableArray* items = feedItems();
    if (!items) return;
    // What was in the scroll view stays there until the new layout says
    // otherwise: a replaced ad placeholder is taken out by its ad's fade.
    std::vector<Ref<UIView>> previous(laidOut_.begin() + static_cast<std::ptrdiff_t>(std::min(attachedFirst_, laidOut_.size())),
                                      laidOut_.begin() + static_cast<std::ptrdiff_t>(std::min(attachedEnd_, laidOut_.size())));
    // The old range would point into a list that is being rebuilt, so it is emptied first.
    attachedFirst_ = attachedEnd_ = 0;
    laidOut_.clear();
    laidOutX_.clear();
    float x = static_cast<int>(badgeView_->frame().origin.x + badgeView_->frame().size.width);
    int i = 0;
    for (NSObject* o : *items) {
        auto* v = dynamic_cast<UIView*>(o);
        if (!v) continue;
        // The position counts the views in the list; entries that are not views are skipped
        // without using up a number.
        if (auto* item = dynamic_cast<OFGameFeedItem*>(v)) item->setFeedPosition(i);
        ++i;
        CGRect f = v->frame();
        f.origin = CGPointMake(x, 4);
        v->setFrame(f);
        v->setContentMode(UIViewContentModeCenter);
        laidOut_.emplace_back(v);
        laidOutX_.push_back(x);
        // Items stand 3 points apart: one at 10 that is 130 wide puts the next at 143.
        x = static_cast<int>(x + f.size.width + 3);
    }
    // The content is made at least as wide as the scroll view, even with few items.
    const float minimum = static_cast<int>(scrollView_->frame().size.width);
    scrollView_->setContentSize(CGSizeMake(std::max(x, minimum), landscape_ ? 62 : 76));
    attachItemsNearScreen();
    // Finds an old view's new index without searching the list for each one. It is filled after
    // the new range is known, which the loop below compares with.
    std::unordered_map<const UIView*, size_t> position;
    for (size_t i = 0; i < laidOut_.size(); ++i) position.emplace(laidOut_[i].get(), i);
    for (const Ref<UIView>& v : previous) {
        auto at = position.find(v.get());
        // Two kinds stay: views no longer in the list, for the reason given above, and those
        // inside the new range. What gets removed is a view that is still in the list but has
        // moved out of range.
        if (at == position.end() || (at->second >= attachedFirst_ && at->second < attachedEnd_)) continue;
        if (v->superview() == scrollView_.get()) v->removeFromSuperview();
    }
    checkItemVisibility();
}

// Takes the items out of the scroll view but keeps the lists. The superview is compared because an
// item may have been taken out or moved elsewhere in the meantime.
void OFGameFeedView::detachAllItems() {
    for (size_t i = attachedFirst_; i < attachedEnd_ && i < laidOut_.size(); ++i)
        if (laidOut_[i]->superview() == scrollView_.get()) laidOut_[i]->removeFromSuperview();
    attachedFirst_ = attachedEnd_ = 0;
}

void OFGameFeedView::attachItemsNearScreen() {
    // The lists survive a change to another state, so without this test a scroll event could put
    // items behind the loading or offline view.
    if (display_ != DisplayItems || laidOut_.empty()) return;
    const float width = scrollView_->frame().size.width;
    const float shownFrom = scrollView_->contentOffset().x - width;
    // One page is kept ready on either side: with a width of 232 and an offset of 464 the span
    // runs from 232 to 928.
    const float shownTo = scrollView_->contentOffset().x + 2 * width;
    // Items are laid out left to right: the first one reaching into the span
    // is the one before the first that starts inside it.
    size_t first = static_cast<size_t>(std::upper_bound(laidOutX_.begin(), laidOutX_.end(), shownFrom) - laidOutX_.begin());
    if (first > 0) --first;
    const size_t end = static_cast<size_t>(std::lower_bound(laidOutX_.begin(), laidOutX_.end(), shownTo) - laidOutX_.begin());
    // Many scroll events leave the range as it is, and this spares them the loops.
    if (first == attachedFirst_ && end == attachedEnd_) return;
    // The old indexes are valid for laidOut_, because layoutFeedItems empties the range before it
    // changes the list.
    for (size_t i = attachedFirst_; i < attachedEnd_; ++i) {
        if (i >= first && i < end) continue;
        UIView* v = laidOut_[i].get();
        if (v->superview() == scrollView_.get()) v->removeFromSuperview();
        // An item out of range is no longer looked at by checkItemVisibility, so its flag has to
        // be cleared here. When it comes back it counts as shown anew.
        if (auto* item = dynamic_cast<OFGameFeedItem*>(v)) item->setIsVisible(false);
    }
    for (size_t i = first; i < end; ++i)
        if (laidOut_[i]->superview() != scrollView_.get()) scrollView_->addSubview(laidOut_[i].get());
    attachedFirst_ = first;
    attachedEnd_ = end;
}

void OFGameFeedView::refresh() {
    if (content_) content_->refresh();
}

void OFGameFeedView::refreshAlways() {
    if (content_) content_->refreshAlways();
}

// --- items -------------------------------------------------------------------------------

UIView* OFGameFeedView::gameFeedContentMakeItem(NSDictionary* itemData) {
    // A maker that has been set takes precedence and does not need the content to be ready.
    if (itemMaker_) return itemMaker_(itemData);
    // The configuration, bundle path and layouts are handed out only once the content reports
    // ready; until then no item is made.
    if (!content_->ready()) return nullptr;
    return OFGameFeedItem::gameFeedItemWithCustom(customization_, itemData, content_->configurationData(),
                                                  content_->bundlePath(), content_->layouts());
}

UIView* OFGameFeedView::gameFeedContentMakeAdSlot() {
    UIView* slot = OFControllerLoaderObjC::loader()->loadView("OFGBILoading");
    if (slot) return slot;
    // Without the layout an empty item holds the ad's place.
    return NSMakeAutoreleased<OFGameFeedItem>([](OFGameFeedItem* v) { return v->initWithFrame(CGRectMake(0, 0, 130, 54)); });
}

void OFGameFeedView::gameFeedContentReplaceAdSlot(UIView* slot, UIView* ad) {
    // A null ad, or one that is not a feed item, fails this cast; the slot is then simply taken
    // out.
    auto* item = dynamic_cast<OFGameFeedItem*>(ad);
    auto* placeholder = dynamic_cast<OFGameFeedItem*>(slot);
    if (!item) {
        slot->removeFromSuperview();
        return;
    }
    // Not faded in yet: the ad comes when the placeholder would have.
    NSTimer* pending = placeholder ? placeholder->fadeInTimer() : nullptr;
    // The ad takes over the time the placeholder was waiting for, so it appears in step with the
    // other items.
    if (pending && pending->isValid()) {
        item->fadeInAtDate(pending->fireDate(), nullptr);
        slot->removeFromSuperview();
    } else {
        // The placeholder is already showing: it goes along with the ad's fade and stays until
        // then. A slot of another type can't be handed over and is removed at once.
        item->fadeInAfterSeconds(0, nullptr, placeholder);
        if (!placeholder) slot->removeFromSuperview();
    }
}

void OFGameFeedView::gameFeedContentConfigurationChanged() {
    // The loading animation's test: the "test" group sees the animated view.
    NSDictionary* t = customization_->dictionaryForKey("gamefeed_loading_animation_test_201109");
    // Both ends must be present as numbers. Without the test's dictionary the answer is no, and
    // the plain loading view is used.
    auto within = [&](const char* start, const char* end) {
        auto* a = t ? dynamic_cast<NSNumber*>(t->objectForKey(start)) : nullptr;
        auto* b = t ? dynamic_cast<NSNumber*>(t->objectForKey(end)) : nullptr;
        return a && b && OFABTesting::isWithinRangeFrom(a->floatValue(), b->floatValue());
    };
    const bool test = within("test_start_ratio", "test_end_ratio");
    // The control range is asked only when the test range did not match, so at most one group is
    // logged even if the ranges overlap.
    const bool control = !test && within("control_start_ratio", "control_end_ratio");
    if (test || control)
        OFGameFeedContent::logEvent("gamefeed_loading_animation_test_201109",
                                    NSDictionary::dictionaryWithObject(NSString::stringWithString(test ? "test" : "control"), "group"));
    // This may exchange the loading view, so the texts are set afterwards, on the view that is now
    // current. The cast leaves a plain loading view alone.
    setUseCustomLoading(test);
    if (auto* custom = dynamic_cast<OFGameFeedLoadingView*>(loadingView_.get()))
        custom->setLoadingTextArray(customization_->arrayForKey("loading_text"));
}

// --- scrolling and visibility ------------------------------------------------------------

void OFGameFeedView::animateScrollViewX(float x) {
    // Moves the scroll view itself within the bar, not its content. The frame takes its new value
    // at once while the change shows gradually, so the next scroll event already compares with the
    // target.
    UIView::beginAnimations("OFGameFeedScrollSlide", nullptr);
    UIView::setAnimationDuration(kSlideSeconds);
    CGRect f = scrollView_->frame();
    f.origin.x = x;
    scrollView_->setFrame(f);
    UIView::commitAnimations();
}

void OFGameFeedView::scrollViewDidScroll(UIScrollView* sender) {
    // While the offset is below the badge's width, the badge is still partly in view: it gets its
    // touches and the scroll view rests at kBadgeWidth. Further on the badge has scrolled out, its
    // touches lead nowhere, and the scroll view slides to 86 in landscape or 44 in portrait.
    const float o = scrollView_->contentOffset().x;
    const float f = scrollView_->frame().origin.x;
    if (o < kBadgeWidth) {
        badgeTouchView_->setReceiver(badgeButton_);
        // Slides back only from a shifted position. The landscape position 86 is tested by itself,
        // as the first comparison catches only positions left of kBadgeWidth.
        if (f < kBadgeWidth || (landscape_ && std::fabs(f - 86) < 0.1f)) animateScrollViewX(kBadgeWidth);
    } else {
        badgeTouchView_->setReceiver(nullptr);
        NSMutableArray* items = feedItems();
        // Starts from the resting position alone, so the slide is set off once and not by each
        // scroll event. With fewer than two items the scroll view stays where it is.
        if (items && items->count() >= 2 && std::fabs(f - kBadgeWidth) < 0.1f) animateScrollViewX(landscape_ ? 86 : 44);
    }
    if (sender == scrollView_.get()) {
        attachItemsNearScreen();
        checkItemVisibility();
    }
}

bool OFGameFeedView::scrollViewIsVisible() const {
    UIWindow* window = scrollView_->window();
    // Another window being the key window counts as the feed not being seen.
    if (!window || window != UIWindow::keyWindow()) return false;
    for (const UIView* v = scrollView_; v; v = v->superview())
        if (v->isHidden()) return false;
    return true;
}

// Does nothing while the feed itself can't be seen; the flags keep their values then, and
// applicationDidBecomeActive resets them. Otherwise it compares each attached item with the
// window, in the window's coordinates.
void OFGameFeedView::checkItemVisibility() {
    if (!scrollViewIsVisible()) return;
    UIWindow* window = scrollView_->window();
    const CGRect screen = window->bounds();
    // Only the items in the scroll view can be on the screen.
    for (size_t i = attachedFirst_; i < attachedEnd_ && i < laidOut_.size(); ++i) {
        auto* item = dynamic_cast<OFGameFeedItem*>(laidOut_[i].get());
        if (!item || !item->superview()) continue;
        const CGRect r = item->convertRectToView(item->bounds(), window);
        // Shown means wholly inside the window. An item cut by the edge loses its flag and is
        // logged again when it comes back in full.
        if (CGRectContainsRect(screen, r)) {
            // The flag makes the event fire on the change only, though this runs on each scroll
            // step. An item without analytics parameters is flagged but neither logged nor told
            // that it was shown.
            if (!item->isVisible()) {
                item->setIsVisible(true);
                if (NSDictionary* params = item->analyticsParams()) {
                    OFGameFeedContent::logEvent("feed_item_show", params);
                    item->wasShown();
                }
            }
        } else if (item->isVisible()) {
            item->setIsVisible(false);
        }
        // Reached on each check while any part of the item is inside, not just the first time.
        if (CGRectIntersectsRect(screen, r)) item->wasPartlyShown();
    }
}

// Clears the flag on all items, attached or not, so that those on the screen are logged as shown
// again after a pause. The end of the dashboard uses the same path.
void OFGameFeedView::applicationDidBecomeActive() {
    if (NSMutableArray* items = feedItems())
        for (NSObject* o : *items)
            if (auto* item = dynamic_cast<OFGameFeedItem*>(o)) item->setIsVisible(false);
    checkItemVisibility();
}

void OFGameFeedView::dashboardDisappearing() { applicationDidBecomeActive(); }
// Hiding also stops the logging of items, since scrollViewIsVisible looks for hidden views.
void OFGameFeedView::approvalScreenDidAppear() { setHidden(true); }
void OFGameFeedView::approvalScreenDidDisappear() { setHidden(false); }

void OFGameFeedView::onLaunchDashboard() {
    OFGameFeedContent::logEvent("leaf_item_clicked");
    VuzoVedev::launchDashboard();
}

void OFGameFeedView::badgeCountChanged() { badgeView_->setValue(static_cast<int>(OFCurrentUser::VuzoVedevBadgeCount())); }

// Losing the connection turns only the loading state into offline: items already there stay. Any
// other status makes a bar without items ask for them again, whatever the old status was.
void OFGameFeedView::reachabilityChangedFrom(int, int newStatus) {
    if (newStatus == OFReachabilityNotReachable) {
        if (display_ == DisplayLoading) setDisplay(DisplayOffline);
    } else if (display_ != DisplayItems) {
        refreshAlways();
    }
}

// --- placement -------------------------------------------------------------------------

bool OFGameFeedView::place(bool onScreen) {
    // Puts the bar at its edge, or just beyond it when onScreen is false. Returns false without
    // moving anything if the alignment is custom or there is no superview to measure.
    UIView* parent = superview();
    if (alignment_ == AlignmentCustom || !parent) return false;
    const float h = landscape_ ? 62 : 76;
    const CGSize bounds = parent->bounds().size;
    // The superview's own rotation undone, the bar's orientation applied.
    const CGAffineTransform rotation = orientationTransform(orientation_, bounds.width, bounds.height);
    const CGAffineTransform T = CGAffineTransformConcat(
        CGAffineTransformMake(rotation.a, rotation.b, rotation.c, rotation.d, 0, 0),
        CGAffineTransformInvert(transformFromMainScreen(parent)));
    // The superview's size along the bar's own axes. In a superview of 320 x 480 without
    // transforms, orientation 3 has T.a = 0 and T.c = -1, so w is 480 and H is 320; the absolute
    // value drops the sign that the turn brings in.
    const float w = std::fabs(static_cast<int>(T.a * bounds.width + T.c * bounds.height));
    const float H = std::fabs(static_cast<int>(T.b * bounds.width + T.d * bounds.height));
    CGRect f;
    // Off the screen is exactly one bar height away from the visible place, above the top edge or
    // below the bottom one.
    if (alignment_ == AlignmentTop) f = onScreen ? CGRectMake(0, 0, w, h) : CGRectMake(0, -h, w, h);
    else f = onScreen ? CGRectMake(0, H - h, w, h) : CGRectMake(0, H, w, h);
    if (CGAffineTransformIsIdentity(T)) {
        // Cleared before the frame is set, because a frame is not meaningful while another
        // transform is in force.
        setTransform(CGAffineTransformIdentity);
        setFrame(f);
        return true;
    }
    // Rotated: the bar's centre taken to the superview's corner that is
    // top-left for the player.
    const CGAffineTransform place = CGAffineTransformMake(T.a, T.b, T.c, T.d, rotation.tx, rotation.ty);
    setTransform(T);
    // A turned view is placed by centre and bounds instead of its frame. For orientation 3 in a
    // 320 x 480 superview the bottom bar is (0, 258, 480, 62) with its centre at (240, 289), which
    // lands on (31, 240): a strip along the superview's left side.
    setCenter(CGPointApplyAffineTransform(CGPointMake(f.origin.x + w / 2, f.origin.y + h / 2), place));
    setBounds(CGRectMake(0, 0, w, h));
    return true;
}

void OFGameFeedView::moveViewIntoPlace() { place(true); }
void OFGameFeedView::moveViewOffscreen() { place(false); }

// The start position is set outside the animation block and the end position inside it, so only
// the way in is animated. A bar with custom alignment stays where its owner put it.
void OFGameFeedView::animateIn() {
    if (alignment_ == AlignmentCustom) return;
    moveViewOffscreen();
    UIView::beginAnimations("OFGameBarViewPositioning", nullptr);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseInOut);
    moveViewIntoPlace();
    UIView::commitAnimations();
}

void OFGameFeedView::animateOutAndRemoveFromSuperview() {
    if (alignment_ == AlignmentCustom) {
        removeFromSuperview();
        return;
    }
    // Stops the running requests first, so that no new items are fetched for a bar that is on its
    // way out.
    content_->cancelCurrentFeedRequest();
    content_->cancelCurrentADRequest();
    // Makes the slide start from the proper place, even if the bar was still moving in.
    moveViewIntoPlace();
    UIView::beginAnimations("OFGameBarViewPositioning", nullptr);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseInOut);
    UIView::setAnimationDelegate(this);
    // The bar stays in the superview until the slide has ended; animateOutDone then takes it out.
    UIView::setAnimationDidStopSelector(sel("animateOutDone"));
    moveViewOffscreen();
    UIView::commitAnimations();
}

void OFGameFeedView::animateOutDone() { removeFromSuperview(); }

// Turning between 1 and 2 or between 3 and 4 moves the bar to its new edge. A refused change
// leaves both the stored orientation and the position as they were.
void OFGameFeedView::setOrientation(int o) {
    // The bar's kind is the one it was built for (always landscape on a large screen).
    if (isLandscapeOrientation(o) != landscape_ && !(VuzoVedev::isLargeScreen() && landscape_)) {
        OFLog(kOFLogRankDeveloperWarning, "%s", kNoRotation);
        return;
    }
    orientation_ = o;
    moveViewIntoPlace();
}

// --- window ------------------------------------------------------------------------------

void OFGameFeedView::didMoveToWindow() {
    // Runs on entering and on leaving a window; the test tells which. On entering, the bar is
    // placed before the visibility check, since the check depends on where the items are.
    if (superview() && window()) {
        if (animateInWhenBecomesVisible_) animateIn();
        else moveViewIntoPlace();
        content_->setLoadStartDate(gameFeedViewNow());
        OFGameFeedContent::logEvent("game_feed_begin");
        checkItemVisibility();
        return;
    }
    // Left the screen: how long the feed was shown, when it was.
    NSDictionary* params = nullptr;
    // Without a start date the feed was not shown, and the end event goes out with no duration.
    // Clearing the date keeps the same stretch of time from being counted again at the next
    // leaving.
    if (std::optional<double> shown = content_->showStartDate()) {
        params = NSDictionary::dictionaryWithObject(NSNumber::numberWithDouble(gameFeedViewNow() - *shown), "duration");
        content_->clearShowStartDate();
    }
    OFGameFeedContent::logEvent("game_feed_end", params);
    // Comes after the end event so that the upload can include it.
    OFEventLog::clientLog()->upload();
}
