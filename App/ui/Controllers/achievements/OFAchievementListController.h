#pragma once
// One game's achievements ("AchievementList"). For the local player: a
// progression row per achievement under the totals title, and, once anything
// is unlocked and the player is online, a share row at the top. Opened for
// another player: both players' state side by side, a leading row with the
// game and that player, and the player in the banner. The local game's own
// list comes from the offline store without a request.
#include <string>

#include "Foundation/Ref.h"
#include "OFBannerProvider.h"
#include "OFTableSequenceControllerHelper.h"

class OFPlayedGame;
class OFTableCellHelper;
class OFUser;

class OFAchievementListController : public OFTableSequenceControllerHelper, public OFBannerProvider {
    NS_CLASS(OFAchievementListController, OFTableSequenceControllerHelper)

    static constexpr const char* kShareRowName = "AchievementProgressionListLeading";

    ~OFAchievementListController() override;

    // --- properties --------------------------------------------------------------------
    const std::string& applicationName() const { return mApplicationName; }
    void setApplicationName(const std::string& v) { mApplicationName = v; }
    const std::string& applicationId() const { return mApplicationId; }
    void setApplicationId(const std::string& v) { mApplicationId = v; }
    const std::string& applicationIconUrl() const { return mApplicationIconUrl; }
    void setApplicationIconUrl(const std::string& v) { mApplicationIconUrl = v; }
    bool doesUserHaveApplication() const { return mDoesUserHaveApplication; }
    void setDoesUserHaveApplication(bool v) { mDoesUserHaveApplication = v; }
    OFTableCellHelper* achievementProgressionListLeading() const { return mAchievementProgressionListLeading; }
    const std::string& comparisonUserId() const { return mComparisonUserId; }
    const std::string& comparisonUserName() const { return mComparisonUserName; }
    const std::string& comparisonUserProfileImageUrl() const { return mComparisonUserProfileImageUrl; }
    OFUser* comparingUserForBannerCell() const { return mComparingUserForBannerCell; }

    // --- set-up: the loader's "user_id", "user_name", "user_picture" ---------------------
    void customLoader(NSObject* params);
    void postPushAchievementListController();
    void populateContextualDataFromPlayedGame(OFPlayedGame* game);
    bool isComparingToOtherUser();
    void launchComparisonUserProfile();
    void getComparingUserSuccess(NSObject* series);
    void getComparingUserFailure();
    void profileUsersChanged(NSObject* user, NSObject* comparedToUser);

    // --- list hooks --------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    std::string getTableHeaderControllerName() override { return ""; }
    NSObject* getService() override;
    void populateResourceControllerMap(OFResourceControllerMap& map) override { (void)map; }
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    std::string getNoDataFoundMessage() override;
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription* section) override;
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription* section) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    bool usePlainTableSectionHeaders() override;
    void _onDataLoaded(OFPaginatedSeries* series, bool incremental) override;

    // --- banner ------------------------------------------------------------------------
    bool isBannerAvailableNow() override { return mComparingUserForBannerCell; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    OFResource* getBannerResource() override;
    void onBannerClicked() override;

private:
    void takeLocalGame();
    OFUser* getPageComparisonUser();
    void refreshBanner();

    std::string mApplicationName, mApplicationId, mApplicationIconUrl;
    bool mDoesUserHaveApplication = false;
    Ref<OFTableCellHelper> mAchievementProgressionListLeading;
    std::string mComparisonUserId, mComparisonUserName, mComparisonUserProfileImageUrl;
    Ref<OFUser> mComparingUserForBannerCell;
};
