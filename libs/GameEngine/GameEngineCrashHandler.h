#pragma once
// The crash mark, reached through Instance(): a 4-byte file
// Documents/"running.dat" kept while the program runs, so that an unclean end
// shows at the next start. The file holds 0xDEADAFFE in little-endian order.
// Every file failure is a log line; nothing here stops the program.
#include <string>

#include "Foundation/NSObject.h"

class GameEngineCrashHandler : public NSObject {
    NS_CLASS(GameEngineCrashHandler, NSObject)

    static GameEngineCrashHandler* Instance();

    // Logs whether the last run ended cleanly, then marks this one as running.
    bool init() override;

    std::string dataFilePath() const;
    // True (logging "Clean start") when no mark exists.
    bool isCleanStart() const;
    // Writes the mark, replacing any old one.
    void markAsCrashStart() const;
    // Removes the mark.
    void markAsCleanShutdown() const;
};
