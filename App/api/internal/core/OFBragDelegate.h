#pragma once
// What the game may register as its brag delegate (OFDelegatesContainer):
// asked before the player shares a score, it may write the text the share
// screen starts with and the message sent with it. Left empty, the client
// writes its own text.
#include <optional>
#include <string>

class OFAchievement;
class OFHighScore;
class OFLeaderboard;

class OFBragDelegate {
public:
    virtual ~OFBragDelegate() = default;
    virtual void bragAboutHighScore(OFHighScore* score, OFLeaderboard* leaderboard,
                                    std::optional<std::string>& prepopulatedText,
                                    std::optional<std::string>& originalMessage) = 0;
    // Before the player shares all achievements, or one; left alone by default.
    virtual void bragAboutAllAchievements(unsigned total, unsigned unlocked, std::optional<std::string>& prepopulatedText,
                                          std::optional<std::string>& originalMessage) {
        (void)total, (void)unlocked, (void)prepopulatedText, (void)originalMessage;
    }
    virtual void bragAboutAchievement(OFAchievement* achievement, std::optional<std::string>& prepopulatedText,
                                      std::optional<std::string>& originalMessage) {
        (void)achievement, (void)prepopulatedText, (void)originalMessage;
    }
};
