/*
 * A scriptable Game Center held in one process-wide state behind a mutex. Setters prepare the
 * answers; the GameKit classes then ask for an outcome, record a report that succeeded and pass
 * their handler to complete, which runs it at once or queues it for releaseHeld. Completions run
 * with the mutex free, so they may call back into this class.
 */
#include "GKGameCenterStandIn.h"

#include <deque>
#include <mutex>

NS_IMPLEMENT_CLASS(GKGameCenterStandIn, NSObject)

namespace {
// The defaults are the absent state that reset returns to.
struct State {
    bool available = false, authenticated = false, hold = false;
    std::vector<std::string> friends;
    std::string friendsError, reportError, loadError;
    std::map<std::pair<std::string, int>, std::vector<GKGameCenterStandIn::StoredScore>> scores;
    std::deque<std::function<void()>> held;
    std::vector<GKGameCenterStandIn::Reported> reportedScores, reportedAchievements;
};
// Not recursive: a method holding it must not call another method here that locks.
std::mutex gLock;
// Callers hold gLock while they use the reference.
State& state() {
    static State s;
    return s;
}
}  // namespace

void GKGameCenterStandIn::reset() {
    std::lock_guard<std::mutex> hold(gLock);
    // Held completions are dropped without being run.
    state() = State{};
}
void GKGameCenterStandIn::setAvailable(bool v) {
    std::lock_guard<std::mutex> hold(gLock);
    state().available = v;
}
bool GKGameCenterStandIn::isAvailable() {
    std::lock_guard<std::mutex> hold(gLock);
    return state().available;
}
void GKGameCenterStandIn::setAuthenticated(bool v) {
    std::lock_guard<std::mutex> hold(gLock);
    state().authenticated = v;
}
bool GKGameCenterStandIn::isAuthenticated() {
    std::lock_guard<std::mutex> hold(gLock);
    // The signed-in flag survives setAvailable(false) but doesn't count until Game Center is
    // available again.
    return state().available && state().authenticated;
}
void GKGameCenterStandIn::setFriends(const std::vector<std::string>& ids) {
    std::lock_guard<std::mutex> hold(gLock);
    state().friends = ids;
    // A new list also cancels an earlier error, which would otherwise hide it in friends().
    state().friendsError.clear();
}
void GKGameCenterStandIn::setFriendsError(const std::string& e) {
    std::lock_guard<std::mutex> hold(gLock);
    state().friendsError = e;
}
void GKGameCenterStandIn::setReportError(const std::string& e) {
    std::lock_guard<std::mutex> hold(gLock);
    state().reportError = e;
}
void GKGameCenterStandIn::setScores(const std::string& category, int timeScope, const std::vector<StoredScore>& s) {
    std::lock_guard<std::mutex> hold(gLock);
    // Replaces the whole list for this pair of category and time scope; other pairs keep theirs.
    state().scores[{category, timeScope}] = s;
}
void GKGameCenterStandIn::setLoadError(const std::string& e) {
    std::lock_guard<std::mutex> hold(gLock);
    state().loadError = e;
}
void GKGameCenterStandIn::setHoldCompletions(bool h) {
    std::lock_guard<std::mutex> hold(gLock);
    // Turning holding off doesn't run what is queued: that waits for releaseHeld, while new
    // completions run at once, ahead of it.
    state().hold = h;
}
std::size_t GKGameCenterStandIn::heldCount() {
    std::lock_guard<std::mutex> hold(gLock);
    return state().held.size();
}
std::size_t GKGameCenterStandIn::releaseHeld() {
    std::size_t n = 0;
    // The queue is looked at afresh on every turn, so completions queued meanwhile run too. With
    // two held and the first queuing another, the order is first, second, new one, and the answer
    // is 3.
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> hold(gLock);
            if (state().held.empty()) return n;
            next = std::move(state().held.front());
            state().held.pop_front();
        }
        // Outside the lock: a completion may report again.
        next();
        ++n;
    }
}
std::vector<GKGameCenterStandIn::Reported> GKGameCenterStandIn::reportedScores() {
    std::lock_guard<std::mutex> hold(gLock);
    return state().reportedScores;
}
std::vector<GKGameCenterStandIn::Reported> GKGameCenterStandIn::reportedAchievements() {
    std::lock_guard<std::mutex> hold(gLock);
    return state().reportedAchievements;
}

// The inner block ends the lock before the completion runs on the caller's thread.
void GKGameCenterStandIn::complete(std::function<void()> completion) {
    {
        std::lock_guard<std::mutex> hold(gLock);
        if (state().hold) {
            state().held.push_back(std::move(completion));
            return;
        }
    }
    completion();
}
std::string GKGameCenterStandIn::reportOutcome() {
    std::lock_guard<std::mutex> hold(gLock);
    // Absence outranks not being signed in, and both outrank the error set by a test, which
    // therefore shows only once the player is signed in.
    if (!state().available) return kUnavailableError;
    if (!state().authenticated) return kNotAuthenticatedError;
    return state().reportError;
}
void GKGameCenterStandIn::recordScore(const Reported& r) {
    std::lock_guard<std::mutex> hold(gLock);
    state().reportedScores.push_back(r);
}
void GKGameCenterStandIn::recordAchievement(const Reported& r) {
    std::lock_guard<std::mutex> hold(gLock);
    state().reportedAchievements.push_back(r);
}
std::vector<std::string> GKGameCenterStandIn::friends(std::string* error) {
    std::lock_guard<std::mutex> hold(gLock);
    // Writes through error in every case, so it must not be null; "" means success, even with an
    // empty list.
    if (!state().available) *error = kUnavailableError;
    else if (!state().authenticated) *error = kNotAuthenticatedError;
    else *error = state().friendsError;
    return error->empty() ? state().friends : std::vector<std::string>{};
}
std::vector<GKGameCenterStandIn::StoredScore> GKGameCenterStandIn::scores(const std::string& category, int timeScope,
                                                                        std::string* error) {
    std::lock_guard<std::mutex> hold(gLock);
    if (!state().available) *error = kUnavailableError;
    else if (!state().authenticated) *error = kNotAuthenticatedError;
    else *error = state().loadError;
    if (!error->empty()) return {};
    // Uses find because indexing the map would insert an empty entry. A pair never set answers an
    // empty list and no error.
    auto it = state().scores.find({category, timeScope});
    return it == state().scores.end() ? std::vector<StoredScore>{} : it->second;
}
