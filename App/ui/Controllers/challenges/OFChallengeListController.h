#pragma once
// The challenges of a game ("ChallengeList"): the local player's pending
// challenges (type 0), the game's challenge types with the player's wins and
// losses (type 2), each behind a page tab, and the history of one type
// (type 1), pushed from a type's row without tabs. Every request carries the
// dashboard's compared-to player, whose change reloads the list.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class OFChallengeDefinitionStats;
class OFUser;

class OFChallengeListController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFChallengeListController, OFTableSequenceControllerHelper)

    enum { kPending = 0, kHistory = 1, kTypes = 2 };

    bool init() override;
    ~OFChallengeListController() override;

    int listType() const { return mListType; }
    void setListType(int type) { mListType = type; }
    // Empty: no game given, the service's own filter.
    const std::string& clientApplicationId() const { return mClientApplicationId; }
    void setClientApplicationId(const std::string& id) { mClientApplicationId = id; }
    OFChallengeDefinitionStats* challengeDefinitionStats() const { return mChallengeDefinitionStats; }
    void setChallengeDefinitionStats(OFChallengeDefinitionStats* stats);

    bool supportsComparison() { return true; }
    // The framed navigation's compared-to player, nullptr without one.
    OFUser* getComparisonUser();

    void onPendingSelected();
    void onHistorySelected();
    void profileUsersChanged(NSObject* user, NSObject* comparedToUser);

    // --- list hooks ------------------------------------------------------------------
    std::string getTableHeaderControllerName() override;
    void onTableHeaderCreated(UIViewController* header) override;
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    void onSectionsCreated(NSMutableArray* sections) override;
    bool usePlainTableSectionHeaders() override { return true; }
    UIView* createPlainTableSectionHeader(long section) override;
    std::string getNoDataFoundMessage() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

private:
    int mListType = kPending;
    std::string mClientApplicationId;
    Ref<OFChallengeDefinitionStats> mChallengeDefinitionStats;
};
