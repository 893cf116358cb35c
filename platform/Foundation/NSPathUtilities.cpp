/*
 * Works out the application's folders below one home path and creates each folder when it is asked
 * for. The home path is shared under g_lock, and the other folders are built from it.
 */
#include "Foundation/NSPathUtilities.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {
std::mutex g_lock;
std::string g_home;

std::string defaultHome() {
    if (const char* env = std::getenv("BIRD_HOME"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/BirdGame";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/BirdGame";
}

std::string ensure(const std::string& path) {
    // Failure to create the folder is swallowed: the caller gets the path either way.
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}
}  // namespace

std::string NSHomeDirectory() {
    std::lock_guard g(g_lock);
    // Resolved once, then kept; setting an empty path makes the next call resolve the default
    // again.
    if (g_home.empty()) g_home = defaultHome();
    return ensure(g_home);
}

void NSSetHomeDirectory(const std::string& path) {
    std::lock_guard g(g_lock);
    g_home = path;
}

std::string NSDocumentsDirectory() { return ensure(NSHomeDirectory() + "/Documents"); }
std::string NSLibraryDirectory() { return ensure(NSHomeDirectory() + "/Library"); }
std::string NSCachesDirectory() { return ensure(NSHomeDirectory() + "/Library/Caches"); }
std::string NSTemporaryDirectory() { return ensure(NSHomeDirectory() + "/tmp"); }
