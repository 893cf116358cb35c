#include "VuzoVedevGameCenter.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "GameKit/GKLocalPlayer.h"
#include "GameKit/GKScore.h"
#include "OFHighScore.h"
#include "OFPaginatedSeries.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(VuzoVedevGameCenter, NSObject)

namespace {
Ref<NSDictionary>& mappingSlot() {
    static Ref<NSDictionary> slot;
    return slot;
}
bool& mappingSet() {
    static bool set = false;
    return set;
}
}  // namespace

bool VuzoVedevGameCenter::isUsingGameCenter() { return GKLocalPlayer::isGameCenterAvailable(); }

bool VuzoVedevGameCenter::isLoggedIntoGameCenter() {
    return isUsingGameCenter() && GKLocalPlayer::localPlayer()->isAuthenticated();
}

NSDictionary* VuzoVedevGameCenter::mappings() {
    if (!mappingSet()) {
        const std::string path = NSBundle::mainBundle()->pathForResource("OFGameCenter", "plist");
        mappingSlot() = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
        mappingSet() = true;
    }
    return mappingSlot().get();
}

void VuzoVedevGameCenter::setMappings(NSDictionary* m) {
    mappingSlot() = m;
    mappingSet() = true;
}

namespace {
std::string mapped(const char* section, const std::string& id) {
    NSDictionary* root = VuzoVedevGameCenter::mappings();
    auto* table = root ? dynamic_cast<NSDictionary*>(root->objectForKey(section)) : nullptr;
    return table ? table->stringForKey(id) : std::string();
}
}  // namespace

std::string VuzoVedevGameCenter::getGameCenterAchievementId(const std::string& id) { return mapped("Achievements", id); }
std::string VuzoVedevGameCenter::getGameCenterLeaderboardCategory(const std::string& id) {
    return mapped("Leaderboards", id);
}

OFPaginatedSeries* VuzoVedevGameCenter::combineGameCenterScores(NSArray* gameCenterScores, OFPaginatedSeries* page,
                                                               bool descending) {
    std::multimap<long long, GKScore*> byDate;
    for (unsigned i = 0; gameCenterScores && i < gameCenterScores->count(); ++i)
        if (auto* s = dynamic_cast<GKScore*>(gameCenterScores->objectAtIndex(i)))
            byDate.emplace(static_cast<long long>(s->date()), s);
    std::vector<OFHighScore*> network;
    for (unsigned i = 0; page && i < page->count(); ++i) {
        auto* score = dynamic_cast<OFHighScore*>(page->objectAtIndex(i));
        if (!score) continue;
        network.push_back(score);
        // The same submission seen from both sides counts once.
        auto range = byDate.equal_range(static_cast<long long>(score->gameCenterSeconds));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->value() == score->score) {
                byDate.erase(it);
                break;
            }
    }
    std::vector<GKScore*> others;
    for (auto& [date, s] : byDate) others.push_back(s);
    std::stable_sort(others.begin(), others.end(), [descending](GKScore* a, GKScore* b) {
        return descending ? a->value() > b->value() : a->value() < b->value();
    });
    NSMutableArray* merged = NSMutableArray::array();
    std::size_t n = 0, g = 0;
    int rank = 0;
    while (n < network.size() || g < others.size()) {
        const bool takeNetwork =
            n < network.size() &&
            (g >= others.size() || (descending ? network[n]->score >= others[g]->value()
                                               : network[n]->score <= others[g]->value()));
        ++rank;
        if (takeNetwork) {
            OFHighScore* copy = network[n++];
            merged->addObject(NSMakeAutoreleased<OFHighScore>(
                [&](OFHighScore* s) { return s->initWithOfScore(copy, rank); }));
        } else {
            GKScore* gk = others[g++];
            merged->addObject(NSMakeAutoreleased<OFHighScore>(
                [&](OFHighScore* s) { return s->initWithGkScore(gk, rank); }));
        }
    }
    return OFPaginatedSeries::paginatedSeriesFromArray(merged);
}
