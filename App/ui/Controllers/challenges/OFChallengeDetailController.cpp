/*
 * Lists the players who received one challenge and runs the steps that start it. A page download
 * stores one record in mUserChallenge, which the header shows and the start flow reads.
 * acceptChallenge may have to wait for two things, the one-shot warning and the data download;
 * mOneShotAlertView and mChallengeData tell which has finished, and the later of the two leads to
 * startChallenge. cancelPendingReplies detaches the download from the screen.
 */
#include "OFChallengeDetailController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDelegate.h"
#include "OFChallengeDetailHeaderController.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFProfileController.h"
#include "OFRequestHandle.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// acceptChallenge builds its invocations from two of these strings, "_challengeDataDownloaded:"
// and "_challengeDataDownloadFailed", so a rename must be made in both places, colon included.
NS_IMPLEMENT_CLASS(OFChallengeDetailController, OFTableSequenceControllerHelper,
    cls.method("customLoader:", &OFChallengeDetailController::customLoader);
    cls.method("setChallengeId:", &OFChallengeDetailController::setChallengeId);
    cls.method("setClientApplicationId:", &OFChallengeDetailController::setClientApplicationId);
    cls.method("acceptChallenge:", &OFChallengeDetailController::acceptChallenge);
    cls.method("startChallenge", &OFChallengeDetailController::startChallenge);
    cls.method("_challengeDataDownloaded:", &OFChallengeDetailController::_challengeDataDownloaded);
    cls.method("_challengeDataDownloadFailed", &OFChallengeDetailController::_challengeDataDownloadFailed);
)

namespace {
// A null dictionary, a missing key and a value that isn't a string all give "", so customLoader
// also clears an id left from before.
std::string challengeDetailStringParam(NSDictionary* params, const char* key) {
    auto* value = params ? dynamic_cast<NSString*>(params->objectForKey(key)) : nullptr;
    return value ? value->string() : std::string();
}

// The first challenge record of a page, looking into its sections too.
OFChallengeToUser* firstRecord(OFPaginatedSeries* page) {
    if (!page) return nullptr;
    // Goes in page order and descends into a section when it meets one, so a record ahead of a
    // section wins over one inside it. Null means neither the page nor its sections hold a record.
    for (NSObject* object : *page) {
        if (auto* record = dynamic_cast<OFChallengeToUser*>(object)) return record;
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(object))
            if (OFChallengeToUser* inner = firstRecord(section->page())) return inner;
    }
    return nullptr;
}
}  // namespace

// The alert has this screen as its delegate and the invocations have it as their target, so both
// ties are cut before the object is gone. Within a destructor the call runs this class's
// cancelPendingReplies, not an override further down.
OFChallengeDetailController::~OFChallengeDetailController() {
    dismissOneShotAlert();
    cancelPendingReplies();
}

void OFChallengeDetailController::customLoader(NSObject* object) {
    auto* params = dynamic_cast<NSDictionary*>(object);
    mChallengeId = challengeDetailStringParam(params, "challenge_id");
    mClientApplicationId = challengeDetailStringParam(params, "application_id");
}

void OFChallengeDetailController::setUserChallenge(OFChallengeToUser* challenge) { mUserChallenge = challenge; }

void OFChallengeDetailController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    setTitle("Challenge");
}

// --- the start flow ---------------------------------------------------------------------

void OFChallengeDetailController::dismissOneShotAlert() {
    if (!mOneShotAlertView) return;
    // With no delegate the alert can't call back into this screen. Clearing the reference
    // afterwards also marks the warning as settled, which _challengeDataDownloaded tests.
    mOneShotAlertView->setDelegate(nullptr);
    mOneShotAlertView = nullptr;
}

void OFChallengeDetailController::acceptChallenge(NSObject*) {
    OFChallenge* challenge = mUserChallenge ? mUserChallenge->getChallenge() : nullptr;
    if (!challenge) return;
    showLoadingScreen();
    OFChallengeDefinition* definition = challenge->getChallengeDefinition();
    // A missing definition counts as a single attempt, so the warning appears then too.
    if (!definition || !definition->multiAttempt()) {
        dismissOneShotAlert();
        mOneShotAlertView = UIAlertView::alertWithTitle("One Shot Challenge",
                                                        "You only have one attempt to beat this challenge!", this,
                                                        "OK", {});
        mOneShotAlertView->show();
    }
    // The download runs while the warning is still up, and either may finish first. With no data
    // to fetch, an open warning leaves the start to alertViewWillDismissWithButtonIndex, and
    // without a warning there is nothing to wait for.
    if (challenge->usesChallengeData()) {
        // The replies go through invocations this screen can disown: once it
        // is popped or gone a late download starts nothing.
        cancelPendingReplies();
        mDataSuccess = OFInvocation::invocationForTarget(this, sel("_challengeDataDownloaded:"));
        mDataFailure = OFInvocation::invocationForTarget(this, sel("_challengeDataDownloadFailed"));
        mDataRequest = OFChallengeService::downloadChallengeData(challenge->challengeDataUrl(), mDataSuccess.get(),
                                                                 mDataFailure.get());
    } else if (!mOneShotAlertView) {
        startChallenge();
    }
}

void OFChallengeDetailController::_challengeDataDownloaded(NSObject* object) {
    mDataRequest = nullptr;
    auto* data = dynamic_cast<NSData*>(object);
    // A reply that isn't NSData becomes empty data, so a non-null mChallengeData means that the
    // download has come back, whatever it held.
    mChallengeData = data ? data : NSData::data();
    if (!mOneShotAlertView) startChallenge();
}

void OFChallengeDetailController::_challengeDataDownloadFailed() {
    mDataRequest = nullptr;
    hideLoadingScreen();
    // This alert has no delegate, so closing it doesn't enter the start flow. A one-shot warning
    // still open stays tracked, and closing it starts nothing while mChallengeData is null.
    UIAlertView::alertWithTitle("Error downloading data", "Please try again.", nullptr, "OK", {})->show();
}

void OFChallengeDetailController::alertViewWillDismissWithButtonIndex(UIAlertView* alertView, int) {
    if (alertView != mOneShotAlertView.get()) return;
    // startChallenge closes the dashboard that shows this screen, so a local reference keeps the
    // object alive until the method ends.
    Ref<OFChallengeDetailController> keep(this);
    dismissOneShotAlert();
    OFChallenge* challenge = mUserChallenge ? mUserChallenge->getChallenge() : nullptr;
    // Starts only when no data is awaited. If the download is still running,
    // _challengeDataDownloaded starts the challenge later, because it then finds no open warning.
    if (mChallengeData || (challenge && !challenge->usesChallengeData())) startChallenge();
}

void OFChallengeDetailController::startChallenge() {
    hideLoadingScreen();
    // Taken out of the member before the checks below, so the data serves one start at most, even
    // when a check returns early.
    Ref<NSData> data = mChallengeData;
    mChallengeData = nullptr;
    // A screen no longer on a shown dashboard starts nothing.
    if (!navigationController() || !VuzoVedev::isDashboardHubOpen()) return;
    OFChallengeDelegate* delegate = VuzoVedev::getChallengeDelegate();
    if (!delegate || !delegate->implements(OFChallengeDelegate::kUserLaunchedChallenge)) return;
    // Held locally because closing the dashboard can release this screen and its members before
    // the delegate gets the record.
    Ref<OFChallengeToUser> challenge = mUserChallenge;
    VuzoVedev::dismissDashboard();
    delegate->userLaunchedChallenge(challenge.get(), data.get());
}

void OFChallengeDetailController::cancelPendingReplies() {
    OFTableSequenceControllerHelper::cancelPendingReplies();
    // Targets are cleared before the request is cancelled, so a reply set off by the cancelling
    // finds nobody to call. acceptChallenge also comes through here, which leaves one download
    // pending at most.
    if (mDataSuccess) mDataSuccess->setTarget(nullptr);
    if (mDataFailure) mDataFailure->setTarget(nullptr);
    mDataSuccess = nullptr;
    mDataFailure = nullptr;
    if (mDataRequest) mDataRequest->cancel();
    mDataRequest = nullptr;
}

// --- list hooks -------------------------------------------------------------------------

void OFChallengeDetailController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFChallengeToUser::staticClass()] = "ChallengeDetail";
}

NSObject* OFChallengeDetailController::getService() { return OFChallengeService::sharedInstance(); }

void OFChallengeDetailController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFChallengeDetailController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    OFChallengeService::getUsersWhoReceivedChallengeWithId(mChallengeId, mClientApplicationId, page, success, failure);
}

void OFChallengeDetailController::onResourcesDownloaded(OFPaginatedSeries* page) {
    // The record in the page's metadata comes first; the first record among the rows is only the
    // fallback.
    NSArray* mine = getMetaDataOfType(OFChallengeToUser::staticClass());
    OFChallengeToUser* record =
        mine && mine->count() > 0 ? dynamic_cast<OFChallengeToUser*>(mine->objectAtIndex(0)) : nullptr;
    if (!record) record = firstRecord(page);
    // A page without a record keeps the earlier mUserChallenge, so the header and the start flow
    // still have one to work with.
    if (!record) return;
    mUserChallenge = record;
    // A reload after the header was made: the header shows the fresh record.
    if (auto* header = dynamic_cast<OFChallengeDetailHeaderController*>(tableHeaderController())) {
        // The order matters: the new record can show or hide the start button, resizeView measures
        // the result, and setting the header again lets the table take the new height.
        header->setChallengeToUser(record);
        header->resizeView(view());
        tableView()->setTableHeaderView(header->view());
    }
}

void OFChallengeDetailController::onSectionsCreated(NSMutableArray* sections) {
    // The title fits a single list of recipients, so a result with several sections keeps the
    // titles it came with.
    if (!sections || sections->count() != 1) return;
    if (auto* section = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0)))
        section->setTitle("People Who Received This Challenge");
}

std::string OFChallengeDetailController::getNoDataFoundMessage() {
    return NSFormat("You have not received any challenges yet. You can send challenges to your friends from within %@.",
                    VuzoVedev::applicationDisplayName());
}

void OFChallengeDetailController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* record = dynamic_cast<OFChallengeToUser*>(resource);
    if (record && record->getRecipient()) OFProfileController::showProfileForUser(record->getRecipient());
}
