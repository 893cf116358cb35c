/*
 * Finds resource files under a folder, with one shared main bundle and others made on demand. The
 * main bundle is created at first use and lives on from then; a lock guards its creation and its
 * chosen path. Lookups check the disk each time, so nothing is cached.
 */
#include "Foundation/NSBundle.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

NS_IMPLEMENT_CLASS(NSBundle, NSObject)

namespace fs = std::filesystem;

namespace {
std::mutex g_lock;
NSBundle* g_main = nullptr;
std::string g_mainPath;

std::string defaultPath() {
    // A variable set to an empty string counts as unset.
    if (const char* env = std::getenv("BIRD_RESOURCES"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "resources";
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    return BIRD_DEFAULT_RESOURCES;
}
}  // namespace

NSBundle* NSBundle::mainBundle() {
    std::lock_guard g(g_lock);
    if (!g_main) {
        g_main = new NSBundle();
        g_main->path_ = g_mainPath.empty() ? defaultPath() : g_mainPath;
    }
    return g_main;
}

void NSBundle::setMainBundlePath(const std::string& path) {
    std::lock_guard g(g_lock);
    g_mainPath = path;
    // Redirects a bundle that already exists, so pointers from mainBundle() stay valid.
    if (g_main) g_main->path_ = path;
}

NSBundle* NSBundle::bundleWithPath(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return nullptr;
    auto* b = NSCreate<NSBundle>();
    b->path_ = path;
    return b;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type,
                                      const std::string& directory) const {
    if (name.empty()) return {};
    // "bird" with type "png" becomes "bird.png".
    std::string file = type.empty() ? name : name + "." + type;
    fs::path p = fs::path(path_);
    if (!directory.empty()) p /= directory;
    p /= file;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return {};
    return p.lexically_normal().string();
}
