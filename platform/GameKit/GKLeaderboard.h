#pragma once
// A query of one Game Center leaderboard: a category, a time scope (0 today,
// 1 this week, 2 all time), a player scope (0 everyone) and a range of
// ranks. Its scores come from the stand-in.
#include <functional>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class GKLeaderboard : public NSObject {
    NS_CLASS(GKLeaderboard, NSObject)

    bool init() override;

    int timeScope() const { return timeScope_; }
    void setTimeScope(int scope) { timeScope_ = scope; }
    int playerScope() const { return playerScope_; }
    void setPlayerScope(int scope) { playerScope_ = scope; }
    const std::string& category() const { return category_; }
    void setCategory(const std::string& category) { category_ = category; }
    // Ranks from `location` (1 is the best), `length` of them.
    void setRange(unsigned location, unsigned length) {
        rangeLocation_ = location;
        rangeLength_ = length;
    }
    unsigned rangeLocation() const { return rangeLocation_; }
    unsigned rangeLength() const { return rangeLength_; }

    // GKScore objects of the last load within the range, best first; nullptr before.
    NSArray* scores() const { return scores_.get(); }
    bool isLoading() const { return loading_; }
    // The handler receives the scores (nullptr on an error) and the error ("" when none).
    void loadScoresWithCompletionHandler(const std::function<void(NSArray* scores, const std::string& error)>& handler);

private:
    int timeScope_ = 2, playerScope_ = 0;
    std::string category_;
    unsigned rangeLocation_ = 1, rangeLength_ = 25;
    Ref<NSArray> scores_;
    bool loading_ = false;
};
