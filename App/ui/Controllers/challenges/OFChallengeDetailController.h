#pragma once
// One challenge ("ChallengeDetail", parameters "challenge_id" and
// "application_id"): the players who received it, under a header with the
// challenge as the local player received it and, for a received challenge of
// this game not yet completed, the start button. Starting shows the loading
// screen, warns first about a one-shot challenge, fetches the challenge's
// data when it has any, then closes the dashboard and hands the challenge to
// the game's challenge delegate.
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UIAlertView.h"

class OFChallengeToUser;
class OFInvocation;
class OFRequestHandle;

class OFChallengeDetailController : public OFTableSequenceControllerHelper, public UIAlertViewDelegate {
    NS_CLASS(OFChallengeDetailController, OFTableSequenceControllerHelper)

    ~OFChallengeDetailController() override;

    void customLoader(NSObject* params);
    const std::string& challengeId() const { return mChallengeId; }
    void setChallengeId(const std::string& id) { mChallengeId = id; }
    const std::string& clientApplicationId() const { return mClientApplicationId; }
    void setClientApplicationId(const std::string& id) { mClientApplicationId = id; }
    OFChallengeToUser* userChallenge() const { return mUserChallenge; }
    void setUserChallenge(OFChallengeToUser* challenge);
    NSData* challengeData() const { return mChallengeData; }
    UIAlertView* oneShotAlertView() const { return mOneShotAlertView; }

    // --- the start flow --------------------------------------------------------------
    void acceptChallenge(NSObject* sender);
    void startChallenge();
    void _challengeDataDownloaded(NSObject* data);
    void _challengeDataDownloadFailed();
    void alertViewClickedButtonAtIndex(UIAlertView*, int) override {}
    void alertViewWillDismissWithButtonIndex(UIAlertView* alertView, int buttonIndex) override;

    // --- list hooks ------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    std::string getTableHeaderControllerName() override { return "ChallengeDetailHeader"; }
    bool usePlainTableSectionHeaders() override { return true; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    void onResourcesDownloaded(OFPaginatedSeries* page) override;
    void onSectionsCreated(NSMutableArray* sections) override;
    std::string getNoDataFoundMessage() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    // Also lets go of the data download: a popped or destroyed screen starts nothing.
    void cancelPendingReplies() override;

private:
    void dismissOneShotAlert();

    std::string mChallengeId, mClientApplicationId;
    Ref<OFChallengeToUser> mUserChallenge;
    Ref<NSData> mChallengeData;
    Ref<UIAlertView> mOneShotAlertView;
    Ref<OFInvocation> mDataSuccess, mDataFailure;
    Ref<OFRequestHandle> mDataRequest;
};
