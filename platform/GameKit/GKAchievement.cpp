/*
 * An achievement's identifier and progress, reported to GKGameCenterStandIn, which decides the
 * outcome, records it and runs the handler.
 */
#include "GKAchievement.h"

#include "GKGameCenterStandIn.h"

NS_IMPLEMENT_CLASS(GKAchievement, NSObject)

GKAchievement* GKAchievement::achievementWithIdentifier(const std::string& identifier) {
    return NSMakeAutoreleased<GKAchievement>([&](GKAchievement* a) { return a->initWithIdentifier(identifier); });
}

bool GKAchievement::initWithIdentifier(const std::string& identifier) {
    if (!NSObject::init()) return false;
    identifier_ = identifier;
    return true;
}

void GKAchievement::reportAchievementWithCompletionHandler(const std::function<void(const std::string& error)>& handler) {
    const std::string error = GKGameCenterStandIn::reportOutcome();
    // A refused report isn't recorded, but its handler still hears the error.
    if (error.empty()) GKGameCenterStandIn::recordAchievement({identifier_, 0, percentComplete_});
    // Captures copies, since a held completion may run after this object is gone.
    GKGameCenterStandIn::complete([handler, error] {
        if (handler) handler(error);
    });
}
