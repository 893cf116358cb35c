#pragma once
// The check list of friends who can be invited ("SelectFriendsToInvite").
// It starts from the entry screen's selection and writes it back on "Done".
// Every refresh after the first waits 5.0 s with the loading screen up
// before the request leaves, as the server asks of repeated lists.
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFSelectInviteTypeController.h"
#include "OFTableSequenceControllerHelper.h"

class OFUser;

class OFSelectFriendsToInviteController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSelectFriendsToInviteController, OFTableSequenceControllerHelper)

    static constexpr double kRefreshStall = 5.0;

    // Loaded as "SelectFriendsToInvite" (autoreleased), nullptr when it cannot be made.
    static OFSelectFriendsToInviteController* inviteController(OFSelectInviteTypeController* inviteType,
                                                               NSArray* alreadySelected);
    ~OFSelectFriendsToInviteController() override;

    NSMutableArray* selectedUsers() const { return mSelectedUsers; }
    bool stallNextRefresh() const { return mStallNextRefresh; }
    NSTimer* stallTimer() const { return mStallTimer; }

    // --- actions and replies -------------------------------------------------
    void done();
    void cancel();
    void toggleSelectionOfUser(OFUser* user);
    // The index of the first selected user with that id, or -1.
    long _userIsAtSelectedIndex(OFUser* user);
    void localUserFollowingAnyone(NSObject* number);
    void localUserFollowingAnyoneFail();
    void _refreshDataNow();

    // --- list hooks ----------------------------------------------------------
    bool autoLoadData() override { return false; }
    std::string getNoDataFoundMessage() override { return ""; }
    std::string getDataNotLoadedYetMessage() override { return "Loading Invitation..."; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysShowNavBar() { return true; }
    NSObject* getService() override;
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    void onSectionsCreated(NSMutableArray* sections) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void _refreshData();
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    void _friendsLoaded(NSObject* data);
    void _friendsFailed(NSObject* data);
    void hideLoadingScreen() override;
    void onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* path) override;
    UIViewController* getNoDataFoundViewController() override;

private:
    Ref<NSMutableArray> mSelectedUsers;
    Ref<OFSelectInviteTypeController> mInviteTypeController;
    Ref<NSTimer> mStallTimer;
    bool mStallNextRefresh = false;
    bool mFriendsDownloadOutstanding = false;
    bool mAnyFriendsDownloadOutstanding = false;
    bool mFollowingAnyone = false;
};
