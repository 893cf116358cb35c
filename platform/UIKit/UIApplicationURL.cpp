// Opening addresses on the desktop.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "Foundation/NSLog.h"
#include "UIKit/UIApplication.h"

extern char** environ;

namespace {
std::mutex g_openerLock;
UIApplication::URLOpener g_opener;

// The first executable `name` on the PATH, "" when there is none.
std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool openOnDesktop(const std::string& url) {
    const std::string opener = findOnPath("xdg-open");
    if (opener.empty()) {
        NSLog("UIApplication: no xdg-open to open %s", url);
        return false;
    }
    // Spawned without a shell, so nothing in the address is interpreted.
    std::string program = opener, argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
        NSLog("UIApplication: could not start xdg-open for %s", url);
        return false;
    }
    // Reaped in the background: the opener may stay until the browser is up.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    NSLog("UIApplication: opening %s", url);
    return true;
}
}  // namespace

namespace {
std::map<std::string, UIApplication::URLOpener>& ownSchemes() {
    static std::map<std::string, UIApplication::URLOpener> handlers;
    return handlers;
}

// The scheme of an absolute address, lower-cased; "" for anything that is not
// one (no scheme, nothing after it, something that reads as an option or a
// local file path, control characters).
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (colon + 1 == url.size()) return "";
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7F; }))
        return "";
    return scheme;
}

// What the desktop may be handed: pages and mail. Any other scheme would
// start whatever program the desktop has registered for it.
bool isForTheDesktop(const std::string& scheme) { return scheme == "http" || scheme == "https" || scheme == "mailto"; }
}  // namespace

bool UIApplication::openURL(const std::string& url) {
    const std::string scheme = schemeOf(url);
    URLOpener own, opener;
    {
        std::lock_guard g(g_openerLock);
        if (auto it = ownSchemes().find(scheme); it != ownSchemes().end()) own = it->second;
        opener = g_opener;
    }
    // The program's own addresses are handled inside, never handed out.
    if (own) return own(url);
    if (!isForTheDesktop(scheme)) {
        NSLog("UIApplication: refusing to open \"%s\"", url);
        return false;
    }
    return opener ? opener(url) : openOnDesktop(url);
}

UIApplication::URLOpener UIApplication::setURLOpener(URLOpener opener) {
    std::lock_guard g(g_openerLock);
    URLOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

void UIApplication::setHandlerForOwnScheme(const std::string& scheme, URLOpener handler) {
    std::string key;
    for (char c : scheme) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard g(g_openerLock);
    if (handler) ownSchemes()[key] = std::move(handler);
    else ownSchemes().erase(key);
}
