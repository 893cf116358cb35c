#pragma once
// Games in a list ("PlayedGame"), in one of three scopes: a player's games
// (with "All Games" and "Favorite Games" tabs; the local player may remove
// games from the list), the games the local player's friends play, or a page
// of the discovery catalogue (games, categories, news, image banners; a
// "banner_frame_content" section goes into the banner strip). On the
// "rivor_five" page a shake of the device, or the "Shuffle" button, deals a
// new selection.
#include <array>
#include <string>

#include "Foundation/Ref.h"
#include "OFBannerProvider.h"
#include "OFResource.h"
#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UIAccelerometer.h"

class UINavigationController;

class OFPlayedGameController : public OFTableSequenceControllerHelper,
                               public OFBannerProvider,
                               public UIAccelerometerDelegate {
    NS_CLASS(OFPlayedGameController, OFTableSequenceControllerHelper)

    enum Scope : int { kUsersGames = 0, kFriendsGames = 1, kDiscoveryPage = 2 };
    static constexpr const char* kShufflePage = "rivor_five";
    static constexpr const char* kBannerSection = "banner_frame_content";
    static constexpr const char* kFindFriendsAction = "what_are_my_friends_playing_find_friends";
    static constexpr int kShakeSamples = 10;
    static constexpr double kShakeInterval = 0.1;
    static constexpr double kShakeRestSeconds = 1.0;

    ~OFPlayedGameController() override;

    // --- properties ----------------------------------------------------------------
    int scope() const { return mScope; }
    void setScope(int scope) { mScope = scope; }
    const std::string& targetDiscoveryPageName() const { return mTargetDiscoveryPageName; }
    // Also makes the list a discovery page.
    void setTargetDiscoveryPageName(const std::string& name);
    OFResource* headerBannerResource() const { return mHeaderBannerResource; }
    bool inFavoriteTab() const { return mInFavoriteTab; }
    bool reloadWhenShownNext() const { return mReloadWhenShownNext; }
    bool enableShake() const { return mEnableShake; }

    // The loader's parameters: "context" ("more_games", "rivor_five",
    // "my_games", "friends_games"), and the launcher's "scope",
    // "target_discovery_page_name" and "title".
    void customLoader(NSObject* params);

    // A server's page name is only ever a page name: letters, digits, '_' and '-'.
    static bool isPlainPageName(const std::string& name);
    // Pushes "PlayedGame" for that discovery page with that title (nothing
    // for a name that is not a plain page name).
    static void pushDiscoveryPage(UINavigationController* navigation, const std::string& pageName,
                                  const std::string& title);

    // --- list hooks ----------------------------------------------------------------
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getTableHeaderControllerName() override;
    void onTableHeaderCreated(UIViewController* header) override;
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription* section) override;
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription* section) override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    std::string getNoDataFoundMessage() override;
    bool allowEditing() override;
    bool shouldConfirmResourceDeletion() override { return true; }
    std::string getResourceDeletePromptText(NSObject* resource) override;
    std::string getResourceDeleteCancelText() override { return "Cancel"; }
    std::string getResourceDeleteConfirmText() override { return "OK"; }
    void onResourceWasDeleted(NSObject* resource) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    void hideLoadingScreen() override;
    void profileUsersChanged(NSObject* user, NSObject* comparedToUser);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- banner ----------------------------------------------------------------------
    bool isBannerAvailableNow() override { return mHeaderBannerResource; }
    std::string bannerCellControllerName() override { return "GameDiscoveryImageHyperlink"; }
    OFResource* getBannerResource() override { return mHeaderBannerResource; }
    void onBannerClicked() override;

    // --- actions -----------------------------------------------------------------------
    void onAllGamesSelected();
    void onFavoriteGamesSelected();
    void showEditButton();
    void showDoneButton();
    void hideEditButton();
    void _toggleEditing();
    void _updateEditButtonState();
    void rivorFiveShuffle();
    void enableShakeAgain();

    // --- shake -------------------------------------------------------------------------
    void accelerometerDidAccelerate(UIAccelerometer* accelerometer, UIAcceleration* acceleration) override;
    // Over the samples, the highest (from 0) above 1.0 and the lowest (from 0) below -1.0.
    static bool checkShakeOnAxis(const std::array<float, kShakeSamples>& samples);

    // The texts shown when a list is empty.
    static std::string noDataFoundMessage(int scope, bool favorites, bool localUser, const std::string& userName);

private:
    bool onLocalUsersPage();
    bool isShufflePage() const { return mTargetDiscoveryPageName == kShufflePage; }
    void resetShakeHistory();
    void giveBackAccelerometer();

    int mScope = kUsersGames;
    std::string mTargetDiscoveryPageName;
    Ref<OFResource> mHeaderBannerResource;
    bool mInFavoriteTab = false;
    bool mReloadWhenShownNext = false;
    double mDefaultUpdateInterval = 0;
    UIAccelerometerDelegate* mDefaultDelegate = nullptr;
    bool mHoldsAccelerometer = false;
    bool mEnableShake = false;
    std::array<float, kShakeSamples> mPreviousX{}, mPreviousY{}, mPreviousZ{};
};
