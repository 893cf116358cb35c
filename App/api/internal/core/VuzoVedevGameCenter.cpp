/*
 * Static calls go through one shared bridge object, which holds state from the last friend and
 * score loads. start creates it and asks for sign-in; gameCenterLogin then fetches friends or
 * falls back to the network's own login. Score loading translates a leaderboard id through the
 * mapping dictionary, keeps one query per time scope and announces answers by notification. The
 * score screen can then have those results merged into the network's pages, provided the requested
 * leaderboard maps to the category loaded last.
 */
#include "VuzoVedevGameCenter.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameKit/GKAchievement.h"
#include "GameKit/GKLocalPlayer.h"
#include "GameKit/GKScore.h"
#include "OFHighScore.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardService.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(VuzoVedevGameCenter, NSObject)

namespace {
Ref<NSDictionary>& mappingSlot() {
    static Ref<NSDictionary> slot;
    return slot;
}
// Tells "not looked up yet" apart from "looked up and found nothing", since the slot is null in
// both cases.
bool& mappingSet() {
    static bool set = false;
    return set;
}
Ref<VuzoVedevGameCenter>& sharedSlot() {
    static Ref<VuzoVedevGameCenter> slot;
    return slot;
}
}  // namespace

bool VuzoVedevGameCenter::isUsingGameCenter() { return VuzoVedev::isUsingGameCenter(); }

VuzoVedevGameCenter* VuzoVedevGameCenter::shared() { return sharedSlot().get(); }

void VuzoVedevGameCenter::start() {
    // A second call while a bridge exists does nothing, so no second sign-in is requested. After
    // releaseShared, a new call builds a fresh bridge.
    if (sharedSlot()) return;
    VuzoVedevGameCenter* bridge = NSCreate<VuzoVedevGameCenter>();
    // Kept before asking: the sign-in may answer at once.
    sharedSlot() = bridge;
    // The handler owns a reference, so the bridge outlives a releaseShared that comes before the
    // answer. The comparison inside then drops an answer meant for a bridge that is no longer the
    // shared one.
    Ref<VuzoVedevGameCenter> keep(bridge);
    GKLocalPlayer::localPlayer()->authenticateWithCompletionHandler([keep](const std::string&) {
        if (sharedSlot().get() == keep.get()) keep->gameCenterLogin();
    });
}

void VuzoVedevGameCenter::releaseShared() { sharedSlot() = nullptr; }

void VuzoVedevGameCenter::gameCenterLogin() {
    // Each sign-in answer discards the earlier friend list first, so a changed or signed-out
    // player does not keep the previous one while the new request runs.
    mFriends = nullptr;
    mFriendsValid = false;
    if (GKLocalPlayer::localPlayer()->isAuthenticated()) {
        Ref<VuzoVedevGameCenter> keep(this);
        GKLocalPlayer::localPlayer()->loadFriendsWithCompletionHandler(
            [keep](const std::vector<std::string>& friends, const std::string& error) {
                // Stays null on an error, while a successful answer without friends gives an empty
                // array. Listeners can tell the two apart by the object posted with the
                // notification.
                NSMutableArray* list = nullptr;
                if (!error.empty()) {
                    OFLog(kOFLogRankDiagnostic, "Error loading friends: %s", error.c_str());
                } else {
                    list = NSMutableArray::array();
                    for (const auto& id : friends) list->addObject(NSString::stringWithString(id));
                }
                keep->mFriends = list;
                // Set after a failed load too: valid means the request was answered, not that a
                // list exists. getGameCenterFriends then returns null without logging.
                keep->mFriendsValid = true;
                NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationGameCenterFriendsLoaded,
                                                                            list);
            });
    } else if (VuzoVedev::isSuccessfullyBootstrapped()) {
        VuzoVedev::loginShowNotifications();
    }
    // Pending data goes out whichever way the sign-in went.
    VuzoVedev::loginGameCenterCheck();
}

double VuzoVedevGameCenter::submitScoreToGameCenter(int64_t score, const std::string& category,
                                                    std::function<void(const std::string& error)> handler) {
    GKScore* report = GKScore::scoreWithCategory(category);
    // Taken from the very report that is sent, so the caller gets the date belonging to this
    // submission without waiting for the handler.
    const double date = report->date();
    report->setValue(score);
    report->reportScoreWithCompletionHandler(handler);
    return date;
}

void VuzoVedevGameCenter::submitAchievementToGameCenter(const std::string& identifier, double percentComplete,
                                                        std::function<void(const std::string& error)> handler) {
    GKAchievement* report = GKAchievement::achievementWithIdentifier(identifier);
    report->setPercentComplete(percentComplete);
    report->reportAchievementWithCompletionHandler(handler);
}

void VuzoVedevGameCenter::loadGameCenterScores(const std::string& leaderboardId) {
    if (!isUsingGameCenter()) return;
    if (VuzoVedevGameCenter* bridge = shared()) bridge->loadAllScoresForOFLeaderboardId(leaderboardId);
}

void VuzoVedevGameCenter::loadAllScoresForOFLeaderboardId(const std::string& leaderboardId) {
    const std::string category = getGameCenterLeaderboardCategory(leaderboardId);
    // An unmapped leaderboard starts no queries and leaves the current category, id and earlier
    // results untouched.
    if (category.empty()) return;
    // Both values describe what the per-scope queries belong to. They are set before the queries
    // start, because a handler may lead a listener to ask for the scores straight away.
    mCurrentCategory = category;
    mCurrentLeaderboardId = leaderboardId;
    for (int scope : {2, 1, 0}) loadScores(category, scope);
}

void VuzoVedevGameCenter::loadScores(const std::string& category, int timeScope) {
    GKLeaderboard* query = NSCreate<GKLeaderboard>();
    query->setTimeScope(timeScope);
    query->setPlayerScope(0);
    query->setCategory(category);
    query->setRange(1, 25);
    // Stored before loading so that the loading check and getGameCenterScores find this query,
    // even if the answer comes at once. It replaces the scope's previous query.
    mLeaderboardsPerTimeScope[timeScope] = query;
    query->loadScoresWithCompletionHandler([timeScope](NSArray*, const std::string& error) {
        if (!error.empty()) OFLog(kOFLogRankDiagnostic, "Error loading scores: %s", error.c_str());
        // Posted after errors as well, so a waiting screen is released either way. The dictionary
        // carries just the scope; listeners fetch the scores through getGameCenterScores.
        NSNotificationCenter::defaultCenter()->postNotificationName(
            OFNSNotificationGameCenterScoresLoaded,
            NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(timeScope), "scope"));
    });
}

NSArray* VuzoVedevGameCenter::getGameCenterScores(int timeScope) {
    VuzoVedevGameCenter* bridge = shared();
    if (!bridge) return nullptr;
    auto it = bridge->mLeaderboardsPerTimeScope.find(timeScope);
    // Null means no query was started for this scope; otherwise the result is whatever the stored
    // query currently holds.
    return it == bridge->mLeaderboardsPerTimeScope.end() ? nullptr : it->second->scores();
}

bool VuzoVedevGameCenter::isGameCenterScoreLoadedForLeaderboardId(const std::string& leaderboardId, int timeScope) {
    VuzoVedevGameCenter* bridge = shared();
    // True here means there is nothing to wait for: Game Center is off, there is no bridge, or
    // another leaderboard is current. False is returned solely while a matching query is still
    // loading.
    if (!isUsingGameCenter() || !bridge || leaderboardId != bridge->mCurrentLeaderboardId) return true;
    auto it = bridge->mLeaderboardsPerTimeScope.find(timeScope);
    return it == bridge->mLeaderboardsPerTimeScope.end() || !it->second->isLoading();
}

NSArray* VuzoVedevGameCenter::getGameCenterFriends() {
    VuzoVedevGameCenter* bridge = shared();
    // Asking too early is logged but not fatal; the caller gets null, because the list is cleared
    // whenever the flag is.
    if (!bridge || !bridge->mFriendsValid)
        OFLog(0,
              "Error: GameCenter Friends not yet valid!  Don't call getGameCenterFriends until you get the "
              "OFNSNotificationGameCenterFriendsLoaded notification.");
    return bridge ? bridge->mFriends.get() : nullptr;
}

bool VuzoVedevGameCenter::isLoggedIntoGameCenter() {
    return isUsingGameCenter() && GKLocalPlayer::localPlayer()->isAuthenticated();
}

NSDictionary* VuzoVedevGameCenter::mappings() {
    if (!mappingSet()) {
        const std::string path = NSBundle::mainBundle()->pathForResource("OFGameCenter", "plist");
        mappingSlot() = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
        // Set even when the file is absent, so the bundle is searched once and later calls return
        // the remembered null.
        mappingSet() = true;
    }
    return mappingSlot().get();
}

void VuzoVedevGameCenter::setMappings(NSDictionary* m) {
    mappingSlot() = m;
    // Marks the lookup as done, so a dictionary set here, or a null one, is not overwritten by the
    // bundle's file on the next mappings call.
    mappingSet() = true;
}

namespace {
std::string mapped(const char* section, const std::string& id) {
    NSDictionary* root = VuzoVedevGameCenter::mappings();
    // A missing root, a missing section or a section of another type all end in the empty string,
    // which callers treat as not mapped.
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
    // Keyed by whole seconds, since the cast drops the fraction: dates 100.2 and 100.7 both land
    // under 100. A multimap is needed because several scores can share a second.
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
                // One network score cancels at most one Game Center score, so two identical
                // entries in the same second need two network partners to vanish both. The loop
                // must stop here, as erasing invalidates the iterator.
                byDate.erase(it);
                break;
            }
    }
    std::vector<GKScore*> others;
    for (auto& [date, s] : byDate) others.push_back(s);
    // The scores arrive here in date order, and the stable sort keeps that order among equal
    // values, so the earlier one ranks first.
    std::stable_sort(others.begin(), others.end(), [descending](GKScore* a, GKScore* b) {
        return descending ? a->value() > b->value() : a->value() < b->value();
    });
    NSMutableArray* merged = NSMutableArray::array();
    std::size_t n = 0, g = 0;
    int rank = 0;
    while (n < network.size() || g < others.size()) {
        // Picks the better head of two ordered lists, which relies on the network page already
        // being in the requested order. Descending, network 90 and 50 with Game Center 70 and 50
        // gives 90, 70, network 50, Game Center 50, ranked 1 to 4.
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

OFPaginatedSeries* VuzoVedevGameCenter::_combineGameCenterScope(int timeScope, OFPaginatedSeries* page) {
    VuzoVedevGameCenter* bridge = shared();
    // The direction comes from the leaderboard loaded last. Without a bridge it has no effect,
    // because there are then no Game Center scores and the page is merely renumbered.
    bool descending = false;
    if (bridge)
        if (OFLeaderboard* board = OFLeaderboardService::getLeaderboard(bridge->mCurrentLeaderboardId))
            descending = board->descendingScoreOrder;
    return combineGameCenterScores(getGameCenterScores(timeScope), page, descending);
}

namespace {
// A copy of the page holding at most `limit` of its objects.
OFPaginatedSeries* cut(OFPaginatedSeries* page, unsigned limit) {
    // A null page becomes an empty series, so sections built from the result have a page even
    // without data.
    OFPaginatedSeries* copy = page ? OFPaginatedSeries::paginatedSeriesFromSeries(page) : OFPaginatedSeries::paginatedSeries();
    NSMutableArray* kept = NSMutableArray::array();
    for (unsigned i = 0; i < copy->count() && i < limit; ++i) kept->addObject(copy->objectAtIndex(i));
    copy->setObjects(kept);
    return copy;
}
}  // namespace

OFPaginatedSeries* VuzoVedevGameCenter::combinedGameCenterForLeaderboardId(const std::string& leaderboardId,
                                                                          int timeScope, OFPaginatedSeries* globals,
                                                                          OFPaginatedSeries* friends) {
    constexpr unsigned kSectionLimit = 25;
    OFPaginatedSeries* result =
        globals ? OFPaginatedSeries::paginatedSeriesFromSeries(globals) : OFPaginatedSeries::paginatedSeries();
    NSMutableArray* sections = NSMutableArray::arrayWithArray(result->objects());
    std::map<std::string, int> ranks;
    bool ranked = false;
    VuzoVedevGameCenter* bridge = shared();
    const std::string category = getGameCenterLeaderboardCategory(leaderboardId);
    // The bridge holds scores for one category at a time, so merging for any other leaderboard
    // would mix in foreign scores. When this fails, the global sections keep their scores and
    // ranks, but Friends is still added and the limit still applies.
    if (VuzoVedev::isInitialized() && bridge && !category.empty() && category == bridge->mCurrentCategory) {
        OFPaginatedSeries* combined = nullptr;
        // The global scores are expected at index 1. With fewer sections there is no network page
        // to merge, so a section made of Game Center scores alone is appended.
        if (sections->count() < 2) {
            combined = _combineGameCenterScope(timeScope, nullptr);
            sections->addObject(OFTableSectionDescription::sectionWithTitle("Everyone", combined));
        } else {
            auto* second = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(1));
            combined = _combineGameCenterScope(timeScope, second ? second->page() : nullptr);
            sections->replaceObjectAtIndex(
                1, OFTableSectionDescription::sectionWithTitle(second ? second->title() : std::string(), combined));
        }
        ranked = true;
        // Ranks are collected from the full merged page before it is cut, so a score merged at
        // position 31 is still known as 31 although its row falls outside the limit.
        for (NSObject* o : *combined->objects())
            if (auto* score = dynamic_cast<OFHighScore*>(o); score && !score->resourceId().empty())
                ranks[score->resourceId()] = score->rank;
    }
    // Inserted after the merge, which addresses the global section as index 1; Friends then pushes
    // it to 2. With no sections at all the index drops to 0.
    sections->insertObject(OFTableSectionDescription::sectionWithTitle("Friends", cut(friends, UINT32_MAX)),
                           std::min(1u, sections->count()));
    if (ranked)
        if (auto* first = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0)); first && first->page())
            for (NSObject* o : *first->page()->objects())
                if (auto* score = dynamic_cast<OFHighScore*>(o)) {
                    auto it = ranks.find(score->resourceId());
                    // Scores in the first section take their position from the merged list,
                    // matched by resource id; those without an id or a match keep their own rank.
                    if (!score->resourceId().empty() && it != ranks.end()) score->setOverrideRank(it->second);
                }
    // Cutting comes last, once the merge and the rank lookup have used the complete pages.
    for (NSObject* o : *sections)
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(o)) section->setPage(cut(section->page(), kSectionLimit));
    result->setObjects(sections);
    return result;
}
