/*
 * Judges whether a bird kind has been earned and words its condition for the player. The
 * conditions are tested in a fixed order: one-flight lengths, then the total, then a purchase, so
 * a kind with both lengths and a total follows the lengths alone. checkUnlockWithTotal and
 * getUnlockDescription both rely on this order and must change together.
 */
#include "BirdType.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameEngineVuzovedev.h"

NS_IMPLEMENT_CLASS(BirdType, NSObject)

bool BirdType::initWithName(const std::string& name) {
    if (!NSObject::init()) return false;
    name_ = name;
    internalName_ = name;
    // The lower-case form builds storage keys and picture names, so "Kirby" gives
    // "unlocked_kirby". Going through unsigned char matters because tolower is undefined for
    // negative char values.
    std::transform(internalName_.begin(), internalName_.end(), internalName_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return true;
}

bool BirdType::hasUnlockScoreForFlight() const {
    return unlockScoreForFlightVeryEasy_ != 0 && unlockScoreForFlightEasy_ != 0 && unlockScoreForFlightMedium_ != 0 &&
           unlockScoreForFlightHard_ != 0;
}

int BirdType::unlockScoreForCurrentCaveType() const {
    switch (GameHelper::Instance()->caveType()) {
        case 0: return unlockScoreForFlightVeryEasy_;
        case 1: return unlockScoreForFlightEasy_;
        case 2: return unlockScoreForFlightMedium_;
        case 3: return unlockScoreForFlightHard_;
        default: return 0;
    }
}

int BirdType::storedTotalOverCaveTypes() {
    GameEngineStorage* storage = GameEngineStorage::Instance();
    int sum = 0;
    for (int caveType = 0; caveType < 4; ++caveType)
        sum += storage->getIntValueForKey("totalScore" + std::to_string(caveType));
    return sum;
}

void BirdType::unlock() {
    // Both an empty id and "0" mean that the kind has no achievement.
    if (!achId_.empty() && achId_ != "0") GameEngineVuzovedev::Instance()->unlockAchievement(achId_);
    GameEngineStorage::Instance()->setValueForKey("unlocked_" + internalName_, true);
}

void BirdType::checkUnlockWithTotal(int, int, int thisScore) {
    if (hasUnlockScoreForFlight()) {
        if (unlockScoreForCurrentCaveType() > thisScore) return;
        unlock();
    } else if (unlockScoreInTotal_ != 0) {
        // The run just flown counts only if its length was stored before this call. With a
        // condition of 50000, a stored sum of 49999 leaves 1 and returns, while 50000 unlocks.
        if (unlockScoreInTotal_ - storedTotalOverCaveTypes() > 0) return;
        unlock();
    }
}

std::string BirdType::getUnlockDescription() const {
    char text[160];
    if (hasUnlockScoreForFlight()) {
        std::snprintf(text, sizeof text, "Fly %d meters with any bird without dying to get this one",
                      unlockScoreForCurrentCaveType());
        return text;
    }
    if (unlockScoreInTotal_ != 0) {
        std::snprintf(text, sizeof text, "Fly %d meters in total with any bird to get this one, %d meters left!",
                      unlockScoreInTotal_, unlockScoreInTotal_ - storedTotalOverCaveTypes());
        return text;
    }
    // A kind with no lengths, total or product, such as Kirby, falls through to the last text.
    if (!requiredPurchaseToUnlock_.empty()) return unlockDescription_;
    return "Not unlockable!";
}

CCSprite* BirdType::getMenuImage() const { return CCSprite::spriteWithFile("bird_" + internalName_ + "_preview.png"); }
