#pragma once
// The feed strip a game lays over its own screen: a short bar pinned to the
// bottom or the top of its superview (or placed by the game, alignment 2)
// with the dashboard's badge button at its left end and a paged row of feed
// items beside it, or the loading, offline or server-error state in their
// place. What it shows comes from OFGameFeedContent; this view owns the
// geometry, the display states, scrolling, placement and visibility.
//
// Made only through gameFeedViewWithSettings (nil before the client is
// initialised, or when the developer turned user content off). Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFGameFeedContentDelegate.h"
#include "OFReachability.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

class NSDictionary;
class NSMutableArray;
class NSMutableDictionary;
class NSNotification;
class NSTimer;
class OFBadgeView;
class OFGameFeedContent;
class OFGameFeedItem;
class OFGameFeedTabView;
class OFGameFeedViewHelper;
class OFTouchView;
class UIButton;
class UIImage;

// Keys of the settings dictionary; each value is its own name.
inline constexpr const char* OFGameFeedSettingAlignment = "OFGameFeedSettingAlignment";
inline constexpr const char* OFGameFeedSettingAnimateIn = "OFGameFeedSettingAnimateIn";
inline constexpr const char* OFGameFeedSettingShowTabView = "OFGameFeedSettingShowTabView";
inline constexpr const char* OFGameFeedSettingTabAlignment = "OFGameFeedSettingTabAlignment";
inline constexpr const char* OFGameFeedSettingTabIcon = "OFGameFeedSettingTabIcon";
inline constexpr const char* OFGameFeedSettingTabText = "OFGameFeedSettingTabText";
inline constexpr const char* OFGameFeedSettingTabBrandingImage = "OFGameFeedSettingTabBrandingImage";
inline constexpr const char* OFGameFeedSettingFeedBackgroundImageLandscape = "OFGameFeedSettingFeedBackgroundImageLandscape";
inline constexpr const char* OFGameFeedSettingFeedBackgroundImagePortrait = "OFGameFeedSettingFeedBackgroundImagePortrait";
inline constexpr const char* OFGameFeedSettingTestConfigFilename = "OFGameFeedSettingTestConfigFilename";
inline constexpr const char* OFGameFeedSettingTestFeedFilename = "OFGameFeedSettingTestFeedFilename";
inline constexpr const char* OFGameFeedSettingUsernameColor = "OFGameFeedSettingUsernameColor";
inline constexpr const char* OFGameFeedSettingTitleColor = "OFGameFeedSettingTitleColor";
inline constexpr const char* OFGameFeedSettingMessageTextColor = "OFGameFeedSettingMessageTextColor";
inline constexpr const char* OFGameFeedSettingIconPositiveColor = "OFGameFeedSettingIconPositiveColor";
inline constexpr const char* OFGameFeedSettingIconNegativeColor = "OFGameFeedSettingIconNegativeColor";
inline constexpr const char* OFGameFeedSettingIconNeutralColor = "OFGameFeedSettingIconNeutralColor";
inline constexpr const char* OFGameFeedSettingDisclosureColor = "OFGameFeedSettingDisclosureColor";
inline constexpr const char* OFGameFeedSettingCalloutTextColor = "OFGameFeedSettingCalloutTextColor";
inline constexpr const char* OFGameFeedSettingFrameColor = "OFGameFeedSettingFrameColor";
inline constexpr const char* OFGameFeedSettingHighlightedTextColor = "OFGameFeedSettingHighlightedTextColor";
inline constexpr const char* OFGameFeedSettingTabLeftImage = "OFGameFeedSettingTabLeftImage";
inline constexpr const char* OFGameFeedSettingTabRightImage = "OFGameFeedSettingTabRightImage";
inline constexpr const char* OFGameFeedSettingCellBackgroundImageLandscape = "OFGameFeedSettingCellBackgroundImageLandscape";
inline constexpr const char* OFGameFeedSettingCellBackgroundImagePortrait = "OFGameFeedSettingCellBackgroundImagePortrait";
inline constexpr const char* OFGameFeedSettingCellHitImageLandscape = "OFGameFeedSettingCellHitImageLandscape";
inline constexpr const char* OFGameFeedSettingCellHitImagePortrait = "OFGameFeedSettingCellHitImagePortrait";
inline constexpr const char* OFGameFeedSettingCellDividerImageLandscape = "OFGameFeedSettingCellDividerImageLandscape";
inline constexpr const char* OFGameFeedSettingCellDividerImagePortrait = "OFGameFeedSettingCellDividerImagePortrait";
inline constexpr const char* OFGameFeedSettingProfileFrameImage = "OFGameFeedSettingProfileFrameImage";
inline constexpr const char* OFGameFeedSettingSmallProfileFrameImage = "OFGameFeedSettingSmallProfileFrameImage";

class OFGameFeedView : public UIView, public OFGameFeedContentDelegate, public UIScrollViewDelegate, public OFReachabilityObserver {
    NS_CLASS(OFGameFeedView, UIView)

    enum Display { DisplayNone = 0, DisplayLoading = 1, DisplayOffline = 2, DisplayServerError = 3, DisplayItems = 4 };
    enum Alignment { AlignmentBottom = 0, AlignmentTop = 1, AlignmentCustom = 2 };
    static constexpr float kBadgeWidth = 65;
    static constexpr double kSlideSeconds = 0.3;

    // Autoreleased, or nullptr (with the reason logged).
    static OFGameFeedView* gameFeedViewWithSettings(NSDictionary* settings);
    static OFGameFeedView* gameFeedView() { return gameFeedViewWithSettings(nullptr); }
    bool initWithSettings(NSDictionary* settings);
    ~OFGameFeedView() override;

    // How an item is made from the feed's data. Until set, items come from
    // the configuration's layouts; a maker answering nullptr leaves the
    // item out.
    using ItemMaker = std::function<OFGameFeedItem*(NSDictionary* itemData)>;
    void setItemMaker(ItemMaker maker) { itemMaker_ = std::move(maker); }

    // --- display states ---
    int display() const { return display_; }
    void setDisplay(int display);
    void shouldDisplayOfflineItem();
    void fadeInDashboardButton();
    void beginLoadingAnimation();
    // The animated loading view (OFGameFeedLoadingView) in place of the
    // plain spinner; the configuration's loading test may switch it.
    bool useCustomLoading() const { return useCustomLoading_; }
    void setUseCustomLoading(bool use);
    void createLoadingView();
    void removeLoadingView();
    void layoutFeedItems();

    // --- content ---
    void refresh();
    void refreshAlways();
    OFGameFeedContent* content() const { return content_; }
    NSMutableDictionary* customization() const;
    NSMutableArray* feedItems() const;

    // --- placement ---
    int orientation() const { return orientation_; }
    void setOrientation(int orientation);
    int alignment() const { return alignment_; }
    void animateIn();
    void moveViewIntoPlace();
    void moveViewOffscreen();
    void animateOutAndRemoveFromSuperview();
    void animateOutDone();

    // --- visibility ---
    void checkItemVisibility();
    bool scrollViewIsVisible() const;
    void applicationDidBecomeActive();
    void dashboardDisappearing();
    void approvalScreenDidAppear();
    void approvalScreenDidDisappear();

    void onLaunchDashboard();
    void badgeCountChanged();

    // --- parts ---
    UIScrollView* scrollView() const { return scrollView_; }
    UIButton* badgeButton() const { return badgeButton_; }
    OFBadgeView* badgeView() const { return badgeView_; }
    OFTouchView* badgeTouchView() const { return badgeTouchView_; }
    OFTouchView* touchView() const { return touchView_; }
    UIView* loadingView() const { return loadingView_; }
    UIView* offlineItem() const { return offlineItem_; }
    UIView* serverErrorItem() const { return serverErrorItem_; }
    OFGameFeedTabView* tabView() const { return tabView_; }
    NSTimer* fadeInButtonTimer() const { return fadeInButtonTimer_; }

    // UIView
    void didMoveToWindow() override;
    void drawRect(CGRect rect) override;
    // UIScrollViewDelegate
    void scrollViewDidScroll(UIScrollView* scrollView) override;
    // OFReachabilityObserver
    void reachabilityChangedFrom(int oldStatus, int newStatus) override;
    // OFGameFeedContentDelegate
    void gameFeedContentSetDisplay(int display) override { setDisplay(display); }
    UIView* gameFeedContentMakeItem(NSDictionary* itemData) override;
    UIView* gameFeedContentMakeAdSlot() override;
    void gameFeedContentReplaceAdSlot(UIView* slot, UIView* ad) override;
    void gameFeedContentConfigurationChanged() override;

private:
    void readSettings(NSDictionary* settings);
    void createGameFeedView();
    void observeNotifications();
    void onNotification(NSNotification* notification);
    // Where the bar goes in its superview for a frame given in the bar's
    // own orientation; false with alignment 2 or without a superview.
    bool place(bool onScreen);
    void animateScrollViewX(float x);
    // Keeps in the scroll view only the laid-out items within a screen's
    // width of what it shows: a feed of thousands then costs each frame no
    // more than a few items do.
    void attachItemsNearScreen();
    void detachAllItems();

    int display_ = DisplayNone;
    int alignment_ = AlignmentBottom;
    int orientation_ = 1;
    bool landscape_ = false;
    bool animateInWhenBecomesVisible_ = false;
    bool useCustomLoading_ = false;
    Ref<OFGameFeedContent> content_;
    Ref<NSMutableDictionary> customization_;
    Ref<UIImage> backgroundImageLandscape_, backgroundImagePortrait_;
    Ref<UIImage> background_;
    Ref<OFGameFeedTabView> tabView_;
    Ref<UIScrollView> scrollView_;
    Ref<OFBadgeView> badgeView_;
    Ref<UIView> offlineItem_;
    Ref<UIView> serverErrorItem_;
    Ref<UIButton> badgeButton_;
    Ref<OFTouchView> badgeTouchView_;
    Ref<OFTouchView> touchView_;
    Ref<UIView> loadingView_;
    Ref<NSTimer> fadeInButtonTimer_;
    Ref<OFGameFeedViewHelper> helper_;
    // The items as last laid out, each one's left edge, and which of them
    // are in the scroll view now ([first, end)).
    std::vector<Ref<UIView>> laidOut_;
    std::vector<float> laidOutX_;
    size_t attachedFirst_ = 0, attachedEnd_ = 0;
    std::string testConfigFilename_, testFeedFilename_;
    ItemMaker itemMaker_;
};
