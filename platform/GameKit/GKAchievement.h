#pragma once
// Progress of one Game Center achievement, reported through the stand-in.
#include <functional>
#include <string>

#include "Foundation/NSObject.h"

class GKAchievement : public NSObject {
    NS_CLASS(GKAchievement, NSObject)

    // Autoreleased.
    static GKAchievement* achievementWithIdentifier(const std::string& identifier);
    bool initWithIdentifier(const std::string& identifier);

    const std::string& identifier() const { return identifier_; }
    double percentComplete() const { return percentComplete_; }
    void setPercentComplete(double percent) { percentComplete_ = percent; }

    // The handler receives "" when the progress was taken, else the error.
    void reportAchievementWithCompletionHandler(const std::function<void(const std::string& error)>& handler);

private:
    std::string identifier_;
    double percentComplete_ = 0;
};
