/*
 * Serves three lists from one class, chosen by mListType: pending challenges, challenge types with
 * their statistics, and the history of one type. The list type picks the request, the titles, the
 * header and what a tap does, so it must be set before a load begins. The tabs switch between
 * pending and types in place, while tapping a type pushes a second controller for its history. A
 * tap on a challenge opens the detail screen.
 */
#include "OFChallengeListController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFChallenge.h"
#include "OFChallengeDefinitionService.h"
#include "OFChallengeDefinitionStats.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFLogging.h"
#include "OFTabbedPageHeaderController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev.h"

// onTableHeaderCreated gives the first two names to the tabs as strings, so they must match the
// ones registered here.
NS_IMPLEMENT_CLASS(OFChallengeListController, OFTableSequenceControllerHelper,
    cls.method("onPendingSelected", &OFChallengeListController::onPendingSelected);
    cls.method("onHistorySelected", &OFChallengeListController::onHistorySelected);
    cls.method("profileUsersChanged:comparedToUser:", &OFChallengeListController::profileUsersChanged);
)

// Named in the bar above it, as every other list of the dashboard is.
bool OFChallengeListController::init() {
    if (!OFTableSequenceControllerHelper::init()) return false;
    setTitle("Challenges");
    return true;
}

OFChallengeListController::~OFChallengeListController() = default;

void OFChallengeListController::setChallengeDefinitionStats(OFChallengeDefinitionStats* stats) {
    // Needed only for the history list, where its resource id selects the challenge type to
    // request.
    mChallengeDefinitionStats = stats;
}

OFUser* OFChallengeListController::getComparisonUser() {
    // Looked up afresh on each call, so a reload uses the player compared at that moment. Without
    // a framed navigation controller the result is null, and the list is loaded without a
    // comparison.
    auto* nav = dynamic_cast<OFFramedNavigationController*>(navigationController());
    return nav ? nav->comparisonUser() : nullptr;
}

void OFChallengeListController::onPendingSelected() {
    // The type is set before the reload because doIndexActionWithPage reads it to choose the
    // request.
    mListType = kPending;
    reloadDataFromServer();
}

void OFChallengeListController::onHistorySelected() {
    // The History tab shows the challenge types first. kHistory is for the list that
    // onCellWasClicked pushes once a type has been tapped.
    mListType = kTypes;
    reloadDataFromServer();
}

// Both arguments can be ignored, since the reload asks getComparisonUser again.
void OFChallengeListController::profileUsersChanged(NSObject*, NSObject*) { reloadDataFromServer(); }

// --- list hooks -------------------------------------------------------------------------

std::string OFChallengeListController::getTableHeaderControllerName() {
    // A history list is already narrowed to one type, so it gets no tabs. The answer depends on
    // the type being set before the header is requested.
    return mListType == kHistory ? "" : "TabbedPageHeader";
}

void OFChallengeListController::onTableHeaderCreated(UIViewController* controller) {
    auto* header = dynamic_cast<OFTabbedPageHeaderController*>(controller);
    if (!header) return;
    header->setCallbackTarget(this);
    header->addTab("Pending", "onPendingSelected");
    header->addTab("History", "onHistorySelected");
}

void OFChallengeListController::populateResourceControllerMap(OFResourceControllerMap& map) {
    // The class of the row object picks the cell. A history can hold both OFChallengeToUser
    // records and plain OFChallenge objects, and the two get different cells.
    map[OFChallengeToUser::staticClass()] = "ChallengeToUser";
    map[OFChallenge::staticClass()] = "ChallengeSent";
    map[OFChallengeDefinitionStats::staticClass()] = "ChallengeDefinitionStats";
}

NSObject* OFChallengeListController::getService() { return OFChallengeService::sharedInstance(); }

void OFChallengeListController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFChallengeListController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    OFUser* compared = getComparisonUser();
    // An empty id stands for no comparison and is passed on in the same way by all three requests.
    const std::string comparedId = compared ? compared->resourceId() : std::string();
    switch (mListType) {
    case kPending:
        OFChallengeService::getPendingChallengesForLocalUserAndApplication(mClientApplicationId, page, comparedId,
                                                                           success, failure);
        break;
    case kHistory:
        OFChallengeService::getChallengeHistoryForType(
            mChallengeDefinitionStats ? mChallengeDefinitionStats->resourceId() : std::string(), mClientApplicationId,
            page, comparedId, success, failure);
        break;
    case kTypes:
        OFChallengeDefinitionService::getChallengeDefinitionStatsForLocalUser(page, mClientApplicationId, comparedId,
                                                                              success, failure);
        break;
    default:
        OFLog(kOFLogRankDiagnostic, "OFChallengeList selected segment does not exist-This should never happen");
        break;
    }
}

void OFChallengeListController::onSectionsCreated(NSMutableArray* sections) {
    // One title can name only a single section, so a result with several keeps its own titles.
    if (!sections || sections->count() != 1) return;
    auto* section = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0));
    if (!section) return;
    if (mListType == kPending) section->setTitle("Pending Challenges");
    else if (mListType == kHistory) section->setTitle("Challenge History");
    else if (mListType == kTypes) section->setTitle("Challenge Types");
}

UIView* OFChallengeListController::createPlainTableSectionHeader(long index) {
    // Only the types list uses the special header view; the other two keep the inherited one.
    if (mListType != kTypes) return OFTableSequenceControllerHelper::createPlainTableSectionHeader(index);
    // The negative test comes before the cast to unsigned, which would turn -1 into a huge index.
    // With one section, index 0 passes and index 1 returns null.
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    UIView* header = OFControllerLoaderObjC::loader()->loadView("ChallengeListSectionHeaderView", this);
    if (auto* label = dynamic_cast<UILabel*>(header ? header->viewWithTag(1) : nullptr))
        label->setText(section ? section->title() : std::string());
    return header;
}

std::string OFChallengeListController::getNoDataFoundMessage() {
    // A comparison takes precedence: while another player is being compared, the texts below this
    // block aren't reached.
    if (OFUser* compared = getComparisonUser()) {
        if (mListType == kHistory)
            return NSFormat("There have not been any challenges between you and %@.", compared->name());
        if (mListType == kTypes)
            return NSFormat("There are no available challenge types for %@ at this moment.",
                            VuzoVedev::applicationDisplayName());
        return NSFormat("You don't have any pending challenges for %@.", compared->name());
    }
    // An empty application id counts as the running game and falls through to the last text. Only
    // a different, known id gets the wording "this game".
    if (!mClientApplicationId.empty() && mClientApplicationId != VuzoVedev::clientApplicationId())
        return mListType == kPending ? "You have no pending challenges for this game."
                                     : "You have not sent or received any challenges of this type.";
    return NSFormat("You don't have any pending challenges for %@.", VuzoVedev::applicationDisplayName());
}

void OFChallengeListController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    OFChallenge* challenge = nullptr;
    if (mListType == kPending) {
        if (auto* record = dynamic_cast<OFChallengeToUser*>(resource)) challenge = record->getChallenge();
    } else if (mListType == kHistory) {
        // A received challenge is wrapped in an OFChallengeToUser record, while a plain
        // OFChallenge is used directly. Both end in the same challenge id below.
        if (auto* record = dynamic_cast<OFChallengeToUser*>(resource)) challenge = record->getChallenge();
        else challenge = dynamic_cast<OFChallenge*>(resource);
    } else if (mListType == kTypes) {
        auto* stats = dynamic_cast<OFChallengeDefinitionStats*>(resource);
        if (!stats) return;
        auto* history = dynamic_cast<OFChallengeListController*>(OFControllerLoaderObjC::loader()->load("ChallengeList"));
        if (!history || !navigationController()) return;
        // The new list is set up completely before it is pushed, because showing it can ask for
        // the header name and the first page, and both depend on these values.
        history->setClientApplicationId(mClientApplicationId);
        history->setListType(kHistory);
        history->setChallengeDefinitionStats(stats);
        navigationController()->pushViewController(history, true);
        return;
    } else {
        OFLog(kOFLogRankDiagnostic, "OFChallengeList selected segement does not exist-This should never happen");
        return;
    }
    // The detail screen loads by id, so a challenge without one opens nothing.
    if (!challenge || challenge->resourceId().empty()) return;
    NSMutableDictionary* params = NSMutableDictionary::dictionary();
    params->setObject(NSString::stringWithString(challenge->resourceId()), "challenge_id");
    // Leaving the key out is the same as an empty id, because the detail screen's customLoader
    // reads a missing parameter as "".
    if (!mClientApplicationId.empty())
        params->setObject(NSString::stringWithString(mClientApplicationId), "application_id");
    OFControllerLoaderObjC::loader()->loadAndLaunch("ChallengeDetail", params);
}
