#pragma once
// One bird kind: its name and description, its ability with the time it
// lasts, the colours of the feathers that burst out when it dies, its beak,
// and the condition that unlocks it (one flight of a length in the current
// cave type, a total length over all runs, or a purchase). Every kind can be
// flown; the condition grants an achievement, stores "unlocked_<name>" and
// gives the text shown on the bird selection screen.
#include <string>

#include "CCSprite.h"
#include "Foundation/NSObject.h"
#include "ccTypes.h"

class BirdType : public NSObject {
    NS_CLASS(BirdType, NSObject)

    bool initWithName(const std::string& name);

    // Every kind is available to the player.
    bool isUnlocked() const { return true; }
    // All four one-flight lengths are set.
    bool hasUnlockScoreForFlight() const;
    // After each run: grants the kind when its condition is met. The first two
    // arguments are not used: the totals are read from the store.
    void checkUnlockWithTotal(int total, int totalInGameMode, int thisScore);
    std::string getUnlockDescription() const;

    // A new sprite of the kind's preview picture (autoreleased; nullptr when missing).
    CCSprite* getMenuImage() const;
    std::string getBirdSpriteName() const { return "bird_" + internalName_ + "_stand.png"; }
    std::string getAnimationName() const { return "bird_" + internalName_; }

    // The one-flight length of the current cave type (0 for another type).
    int unlockScoreForCurrentCaveType() const;
    // The sum of the stored "totalScore0" to "totalScore3".
    static int storedTotalOverCaveTypes();

    // --- accessors ---
    const std::string& name() const { return name_; }
    // The one-line description shown when the kind is selected.
    std::string description() const override { return description_; }
    void setDescription(const std::string& d) { description_ = d; }
    const std::string& internalName() const { return internalName_; }
    int ability() const { return ability_; }
    void setAbility(int a) { ability_ = a; }
    float maxAbilityTime() const { return maxAbilityTime_; }
    void setMaxAbilityTime(float t) { maxAbilityTime_ = t; }
    ccColor4F featherStartColor() const { return featherStartColor_; }
    void setFeatherStartColor(ccColor4F c) { featherStartColor_ = c; }
    ccColor4F featherStartColorVar() const { return featherStartColorVar_; }
    void setFeatherStartColorVar(ccColor4F c) { featherStartColorVar_ = c; }
    ccColor4F featherEndColor() const { return featherEndColor_; }
    void setFeatherEndColor(ccColor4F c) { featherEndColor_ = c; }
    ccColor4F featherEndColorVar() const { return featherEndColorVar_; }
    void setFeatherEndColorVar(ccColor4F c) { featherEndColorVar_ = c; }
    int unlockScoreForFlightVeryEasy() const { return unlockScoreForFlightVeryEasy_; }
    void setUnlockScoreForFlightVeryEasy(int s) { unlockScoreForFlightVeryEasy_ = s; }
    int unlockScoreForFlightEasy() const { return unlockScoreForFlightEasy_; }
    void setUnlockScoreForFlightEasy(int s) { unlockScoreForFlightEasy_ = s; }
    int unlockScoreForFlightMedium() const { return unlockScoreForFlightMedium_; }
    void setUnlockScoreForFlightMedium(int s) { unlockScoreForFlightMedium_ = s; }
    int unlockScoreForFlightHard() const { return unlockScoreForFlightHard_; }
    void setUnlockScoreForFlightHard(int s) { unlockScoreForFlightHard_ = s; }
    int unlockScoreInTotal() const { return unlockScoreInTotal_; }
    void setUnlockScoreInTotal(int s) { unlockScoreInTotal_ = s; }
    const std::string& achId() const { return achId_; }
    void setAchId(const std::string& id) { achId_ = id; }
    int beakType() const { return beakType_; }
    void setBeakType(int t) { beakType_ = t; }
    // Empty for kinds that are not sold.
    const std::string& requiredPurchaseToUnlock() const { return requiredPurchaseToUnlock_; }
    void setRequiredPurchaseToUnlock(const std::string& p) { requiredPurchaseToUnlock_ = p; }
    const std::string& unlockDescription() const { return unlockDescription_; }
    void setUnlockDescription(const std::string& d) { unlockDescription_ = d; }

private:
    // Grants the achievement (when the kind has one) and stores the flag.
    void unlock();

    std::string name_;
    std::string description_;
    std::string internalName_;
    int ability_ = 0;
    float maxAbilityTime_ = 0;
    ccColor4F featherStartColor_, featherStartColorVar_, featherEndColor_, featherEndColorVar_;
    int unlockScoreForFlightVeryEasy_ = 0, unlockScoreForFlightEasy_ = 0, unlockScoreForFlightMedium_ = 0,
        unlockScoreForFlightHard_ = 0;
    int unlockScoreInTotal_ = 0;
    std::string achId_;
    int beakType_ = 0;
    std::string requiredPurchaseToUnlock_;
    std::string unlockDescription_;
};
