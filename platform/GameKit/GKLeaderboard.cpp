#include "GKLeaderboard.h"

#include <algorithm>

#include "Foundation/NSMutableArray.h"
#include "GKGameCenterStandIn.h"
#include "GKScore.h"

NS_IMPLEMENT_CLASS(GKLeaderboard, NSObject)

bool GKLeaderboard::init() { return NSObject::init(); }

void GKLeaderboard::loadScoresWithCompletionHandler(
    const std::function<void(NSArray* scores, const std::string& error)>& handler) {
    std::string error;
    const auto stored = GKGameCenterStandIn::scores(category_, timeScope_, &error);
    Ref<NSMutableArray> found;
    if (error.empty()) {
        found = NSMutableArray::array();
        // Ranks count from 1 and indexes from 0: location 11 with length 5 takes indexes 10 to 14,
        // and location 0 reads as 1.
        const std::size_t first = rangeLocation_ > 0 ? rangeLocation_ - 1 : 0;
        for (std::size_t i = first; i < stored.size() && i < first + rangeLength_; ++i) {
            GKScore* s = GKScore::scoreWithCategory(category_);
            s->setValue(stored[i].value);
            s->setPlayerID(stored[i].playerID);
            s->setFormattedValue(stored[i].formattedValue);
            s->setDate(stored[i].date);
            found->addObject(s);
        }
    }
    loading_ = true;
    Ref<GKLeaderboard> self(this);
    GKGameCenterStandIn::complete([self, found, error, handler] {
        self->loading_ = false;
        // On an error found is null, so the scores of an earlier load stay.
        if (found) self->scores_ = found.get();
        if (handler) handler(found.get(), error);
    });
}
