/*
 * Leaves a file on disk for the length of a run and looks for it at the next start. The first
 * Instance() call builds the handler, and init() then looks for the old mark and writes the new
 * one. markAsCleanShutdown() has to be called at an orderly end, or the next start counts as a
 * crash.
 */
#include "GameEngineCrashHandler.h"

#include "Foundation/NSFileIO.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"

NS_IMPLEMENT_CLASS(GameEngineCrashHandler, NSObject)

GameEngineCrashHandler* GameEngineCrashHandler::Instance() {
    static GameEngineCrashHandler* handler = nullptr;
    if (!handler) handler = NSMake<GameEngineCrashHandler>([](GameEngineCrashHandler* h) { return h->init(); });
    return handler;
}

bool GameEngineCrashHandler::init() {
    // The look must come before the write: once the new mark exists, isCleanStart() answers false
    // until the mark is removed.
    isCleanStart();
    markAsCrashStart();
    return true;
}

std::string GameEngineCrashHandler::dataFilePath() const { return NSDocumentsDirectory() + "/running.dat"; }

bool GameEngineCrashHandler::isCleanStart() const {
    if (!NSFileManager::defaultManager()->fileExistsAtPath(dataFilePath())) {
        NSLog("GameEngineCrashHandler: Clean start\n");
        return true;
    }
    NSLog("GameEngineCrashHandler: Crash start\n");
    return false;
}

void GameEngineCrashHandler::markAsCrashStart() const {
    NSLog("GameEngineCrashHandler: Mark as crash start\n");
    const unsigned char mark[4] = {0xFE, 0xAF, 0xAD, 0xDE};  // 0xDEADAFFE, little-endian
    if (!NSWriteFileAtomically(dataFilePath(), mark, sizeof mark))
        NSLog("GameEngineCrashHandler: Unable to create crash mark file!\n");
}

void GameEngineCrashHandler::markAsCleanShutdown() const {
    NSLog("GameEngineCrashHandler: Mark as clean shutdown\n");
    if (!NSFileManager::defaultManager()->removeItemAtPath(dataFilePath()))
        NSLog("GameEngineCrashHandler: Couldn't delete crash mark file!\n");
}
