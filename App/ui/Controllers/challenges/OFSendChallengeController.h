#pragma once
// Sending a challenge ("SendChallenge"), a modal screen over the game: the
// friends to challenge, each with a check box, under the challenge's header
// ("SendChallengeHeader"), or, for the result of a won multi-attempt
// challenge, under the result's header ("CompletedChallengeHeader"), with the
// challenger checked to send the result back. The friends are sent in the
// order they were checked. Every way out closes the dashboard and tells the
// game through its challenge delegate.
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class OFChallengeToUser;
class OFInvocation;
class OFRequestHandle;
class OFUser;
class UITextField;

class OFSendChallengeController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSendChallengeController, OFTableSequenceControllerHelper)

    // How long every refresh after the first waits, behind the loading screen.
    static constexpr double kStalledRefreshDelay = 5.0;

    ~OFSendChallengeController() override;

    // --- properties ------------------------------------------------------------------
    const std::string& challengeDefinitionId() const { return mChallengeDefinitionId; }
    void setChallengeDefinitionId(const std::string& v) { mChallengeDefinitionId = v; }
    const std::string& challengeText() const { return mChallengeText; }
    void setChallengeText(const std::string& v) { mChallengeText = v; }
    NSData* challengeData() const { return mChallengeData; }
    void setChallengeData(NSData* v) { mChallengeData = v; }
    NSData* resultData() const { return mResultData; }
    void setResultData(NSData* v) { mResultData = v; }
    const std::string& hiddenText() const { return mHiddenText; }
    void setHiddenText(const std::string& v) { mHiddenText = v; }
    OFChallengeToUser* userChallenge() const { return mUserChallenge; }
    void setUserChallenge(OFChallengeToUser* v);
    bool isCompleted() const { return mIsCompleted; }
    void setIsCompleted(bool v) { mIsCompleted = v; }
    // The ids of the checked friends, in the order checked.
    std::vector<std::string> selectedUserIds() const;
    bool stallNextRefresh() const { return mStallNextRefresh; }

    // --- selecting and sending -----------------------------------------------------------
    void toggleSelectionOfUser(OFUser* user);
    void submitChallenge();
    void submitChallengeBack();
    void tryChallengeAgain();
    void cancel();
    void challengeSubmittedSuccess();
    void challengeSubmittedFailure();
    void showNoFriendsSelectedMessage();
    void showNoConnectionMessage();
    void showSubmitFailedMessage();
    // The field's text, else its placeholder.
    static std::string getUserMessage(UITextField* field);

    // --- refreshing: the first at once, every later one after kStalledRefreshDelay ------
    void viewDidAppear(bool animated) override;
    void _refreshData();
    void _refreshDataNow();
    void reloadDataFromServer() { _refreshData(); }

    // --- list hooks ------------------------------------------------------------------
    // The first screen of its own modal: the bar carries its title and Close.
    bool shouldAlwaysShowNavBar() { return true; }
    std::string getTableHeaderControllerName() override;
    bool usePlainTableSectionHeaders() override { return true; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    UIViewController* getNoDataFoundViewController() override;
    std::string getNoDataFoundMessage() override;
    void onTableHeaderCreated(UIViewController* header) override;
    void onSectionsCreated(NSMutableArray* sections) override;
    void onCellResourceChanged(OFTableCellHelper* cell, NSObject* resource) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

private:
    void send(NSData* data, const std::string& inResponseTo);
    void dropSendReplies();
    bool isSelected(OFUser* user) const;

    std::string mChallengeDefinitionId, mChallengeText, mHiddenText;
    Ref<NSData> mChallengeData, mResultData;
    Ref<OFChallengeToUser> mUserChallenge;
    bool mIsCompleted = false;
    std::vector<Ref<OFUser>> mSelectedUsers;
    bool mStallNextRefresh = false;
    Ref<NSTimer> mStallTimer;
    Ref<OFInvocation> mSendSuccess, mSendFailure;
    Ref<OFRequestHandle> mSendRequest;
};
