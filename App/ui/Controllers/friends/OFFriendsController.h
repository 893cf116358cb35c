#pragma once
// A player's friends ("Friends"): for the local player two tabs, the people
// they follow ("Friends", with an Add button) and the people who want to be
// their friend ("Pending", editable, its badge the stored pending count);
// for another player only the people they follow. An empty friend list of
// the local player shows the import screen in its place.
#include <string>

#include "OFTableSequenceControllerHelper.h"

class OFFriendsController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFFriendsController, OFTableSequenceControllerHelper)

    enum Tab : int { kFriendsTab = 0, kPendingTab = 1 };

    bool initWithNibName(const std::string& nibName, NSBundle* bundle) override;
    bool initWithCoder(NSCoder* coder) override;
    ~OFFriendsController() override;

    int curTabType() const { return mCurTabType; }
    int friendCount() const { return mFriendCount; }
    bool alwaysRefresh() const { return mAlwaysRefresh; }
    bool refreshOnNextDidAppear() const { return mRefreshOnNextDidAppear; }
    bool localUsersFriends();

    // --- list hooks ----------------------------------------------------------------
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    bool allowPagination() override { return mCurTabType == kPendingTab; }
    bool shouldAlwaysRefreshWhenShown() override { return mAlwaysRefresh; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowEditing() override { return localUsersFriends(); }
    bool shouldConfirmResourceDeletion() override { return false; }
    std::string getTableHeaderControllerName() override;
    void onTableHeaderCreated(UIViewController* header) override;
    std::string getNoDataFoundMessage() override;
    UIViewController* getNoDataFoundViewController() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onResourceWasDeleted(NSObject* resource) override;
    void profileUsersChanged(NSObject* user, NSObject* comparedToUser);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- actions -------------------------------------------------------------------
    void onFollowingSelected();
    void onFollowersSelected();
    void findFriendsPressed();
    void _toggleEditing();
    void _updateEditButtonState();
    void friendPresenceDidChange(NSObject* notification);
    void _notificationCallback(NSObject* notification);
    void _removedFriend(NSObject* data, NSObject* user);
    void _removedPendingFriend();
    void _failedRemoving();

    // The texts shown when a tab is empty.
    static std::string noDataFoundMessage(bool localUser, int tab);

private:
    void _sharedInit();

    int mCurTabType = kFriendsTab;
    bool mAlwaysRefresh = false;
    bool mRefreshOnNextDidAppear = false;
    int mFriendCount = 0;
    bool mObserving = false;
    bool mObservingPresence = false;
};
