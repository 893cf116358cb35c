#pragma once
// A Game Center score. Game Center does not exist on this platform: a score
// can be made and read, and reporting one fails with "Game Center is
// unavailable" unless a test made the stand-in available (GKGameCenterStandIn).
#include <cstdint>
#include <functional>
#include <string>

#include "Foundation/NSObject.h"

class GKScore : public NSObject {
    NS_CLASS(GKScore, NSObject)

    // Autoreleased.
    static GKScore* scoreWithCategory(const std::string& category);
    bool initWithCategory(const std::string& category);

    const std::string& category() const { return category_; }
    int64_t value() const { return value_; }
    void setValue(int64_t v) { value_ = v; }
    // The value as Game Center shows it; the plain number unless set.
    std::string formattedValue() const;
    void setFormattedValue(const std::string& v) { formattedValue_ = v; }
    const std::string& playerID() const { return playerID_; }
    void setPlayerID(const std::string& v) { playerID_ = v; }
    // Seconds since 1970 when the score was made.
    double date() const { return date_; }
    void setDate(double seconds) { date_ = seconds; }

    // The handler receives "" when the score was taken, else the error.
    void reportScoreWithCompletionHandler(const std::function<void(const std::string& error)>& handler);

private:
    std::string category_, formattedValue_, playerID_;
    int64_t value_ = 0;
    double date_ = 0;
};
