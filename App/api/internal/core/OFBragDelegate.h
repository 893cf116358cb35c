#pragma once
// What the game may register as its brag delegate (OFDelegatesContainer):
// asked before the player shares a score, it may write the text the share
// screen starts with and the message sent with it. Left empty, the client
// writes its own text.
#include <optional>
#include <string>

class OFHighScore;
class OFLeaderboard;

class OFBragDelegate {
public:
    virtual ~OFBragDelegate() = default;
    virtual void bragAboutHighScore(OFHighScore* score, OFLeaderboard* leaderboard,
                                    std::optional<std::string>& prepopulatedText,
                                    std::optional<std::string>& originalMessage) = 0;
};
