#pragma once
// The scores of one leaderboard ("HighScore"): time-scope tabs over the
// list, the player's own score with a share row ("My Score"), the friends'
// scores and everyone's, each from its own page request (friends only and
// global) merged when both are in (and Game Center's scores, where they
// count). Offline it lists the player's locally kept scores under one tab.
// A tab picked while a load runs is loaded once that load has ended; the
// ended load's pages are dropped, so the list always shows the picked tab.
#include <string>

#include "Foundation/Ref.h"
#include "OFBannerProvider.h"
#include "OFTableSequenceControllerHelper.h"

class OFGameProfilePageInfo;
class OFHighScore;
class OFHighScoreReply;
class OFLeaderboard;
class OFPaginatedSeries;
class OFUser;

class OFHighScoreController : public OFTableSequenceControllerHelper, public OFBannerProvider {
    NS_CLASS(OFHighScoreController, OFTableSequenceControllerHelper)

    // The time scopes and the interval (days) each asks the server for.
    enum TimeScope : unsigned { kToday = 0, kThisWeek = 1, kAllTime = 2 };
    static int intervalForTimeScope(unsigned scope) { return scope == kToday ? 1 : scope == kThisWeek ? 7 : 0; }
    // The most the game is handed: the largest blob a score can carry.
    static std::size_t maxBlobSize();

    ~OFHighScoreController() override;

    // --- properties ------------------------------------------------------------------
    OFLeaderboard* leaderboard() const { return mLeaderboard; }
    void setLeaderboard(OFLeaderboard* leaderboard);
    OFGameProfilePageInfo* gameProfileInfo() const { return mGameProfileInfo; }
    void setGameProfileInfo(OFGameProfilePageInfo* info);
    const std::string& noDataFoundMessage() const { return mNoDataFoundMessage; }
    OFPaginatedSeries* friendResources() const { return mFriendResources; }
    OFPaginatedSeries* globalResources() const { return mGlobalResources; }
    bool gameCenterLoadFinished() const { return mGameCenterLoadFinished; }
    void setGameCenterLoadFinished(bool finished) { mGameCenterLoadFinished = finished; }
    unsigned timeScope() const { return mTimeScope; }
    bool loadingInProcess() const { return mLoadingInProcess; }
    const std::string& comparisonUserId() const { return mComparisonUserId; }
    OFUser* comparisonUser() const { return mComparisonUser; }
    void setComparisonUser(OFUser* user);

    // --- the loader's parameters: "leaderboard_id", "comparison_user_id" --------------
    void customLoader(NSObject* params);

    // --- list hooks ------------------------------------------------------------------
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    std::string getTableHeaderControllerName() override { return "TabbedPageHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    bool allowPagination() override { return false; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getNoDataFoundMessage() override { return mNoDataFoundMessage; }
    std::string getTrailingCellControllerNameForSection(OFTableSectionDescription* section) override;
    void onTrailingCellWasClickedForSection(OFTableSectionDescription* section) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void cancelPendingReplies() override;

    // --- banner ----------------------------------------------------------------------
    bool isBannerAvailableNow() override { return mComparisonUser; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    OFResource* getBannerResource() override;
    void onBannerClicked() override;

    // --- the tabs' callbacks -----------------------------------------------------------
    void setTimeScopingAll() { setTimeScope(kAllTime); }
    void setTimeScopingDay() { setTimeScope(kToday); }
    void setTimeScopingWeek() { setTimeScope(kThisWeek); }
    void nullyMethod() {}

    // --- loading steps (replies carry the load that asked) ------------------------------
    void onFriendsLoadSuccess(OFPaginatedSeries* series, unsigned load);
    void onGlobalLoadSuccess(OFPaginatedSeries* series, unsigned load);
    void onLoadFailed(unsigned load);
    void checkLoadFinished();
    void gameCenterScoresLoaded(NSObject* notification);
    void getComparingUserSuccess(NSObject* series);
    void getComparingUserFailure();

    // --- the score's data and the map ---------------------------------------------------
    void downloadBlobForHighScore(OFHighScore* score);
    void onBlobDownloadedForHighScore(NSObject* score);
    void onBlobFailedDownloading();
    void clickedMap();
    // The map button while the client is online with the player's position, else none.
    void updateMapButton();
    void _userLocationChanged(NSNotification* notification);

private:
    void setTimeScope(unsigned scope);
    void sendPageRequests();
    OFUser* getPageComparisonUser();
    void refreshBanner();
    OFHighScoreReply* reply();

    Ref<OFLeaderboard> mLeaderboard;
    std::string mNoDataFoundMessage;
    Ref<OFGameProfilePageInfo> mGameProfileInfo;
    Ref<OFPaginatedSeries> mFriendResources;
    Ref<OFPaginatedSeries> mGlobalResources;
    bool mGameCenterLoadFinished = false;
    unsigned mTimeScope = kAllTime;
    bool mLoadingInProcess = false;
    // A scope was picked while a load ran: load again when it ends.
    bool mReloadWanted = false;
    // Each pair of page requests is one load; replies of another are dropped.
    unsigned mLoad = 0;
    std::string mComparisonUserId;
    Ref<OFUser> mComparisonUser;
    Ref<OFHighScoreReply> mReply;
    bool mObservingGameCenter = false;
};
