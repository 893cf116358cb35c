#pragma once
// The share picker ("SelectAchievementToShare"), pushed from the
// achievements list's share row: the first row shares every unlocked
// achievement, each row below shares that one, through the social post with
// a prepared text (the game's brag delegate may write it) and picture.
#include "OFTableSequenceControllerHelper.h"

class OFAchievement;

class OFSelectAchievementToShareController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSelectAchievementToShareController, OFTableSequenceControllerHelper)

    ~OFSelectAchievementToShareController() override;

    unsigned totalAchievementCount() const { return mTotalAchievementCount; }
    unsigned unlockedAchievementCount() const { return mUnlockedAchievementCount; }

    void viewWillAppear(bool animated) override;
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription*) override {
        return "SelectAchievementToShareLeading";
    }
    std::string getTableHeaderControllerName() override { return ""; }
    NSObject* getService() override { return nullptr; }
    void onLeadingCellWasLoaded(OFTableCellHelper*, OFTableSectionDescription*) override {}
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    void configureCell(OFTableCellHelper* cell, bool leading, bool trailing, bool odd) override;
    std::string getNoDataFoundMessage() override {
        return "You should not have arrived here with no achievements unlocked.";
    }
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void onLeadingCellWasClickedForSection(OFTableSectionDescription* section) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

    // The social post made for sharing all, or one (autoreleased); not pushed.
    UIViewController* postForAll();
    UIViewController* postFor(OFAchievement* achievement);

private:
    unsigned mTotalAchievementCount = 0;
    unsigned mUnlockedAchievementCount = 0;
};
