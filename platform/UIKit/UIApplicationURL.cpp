// Opening addresses on the desktop.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

bool UIApplication::openURL(const std::string& url) {
    if (url.empty() || url.front() == '-') {
        NSLog("UIApplication: refusing to open \"%s\"", url);
        return false;
    }
    URLOpener opener;
    {
        std::lock_guard g(g_openerLock);
        opener = g_opener;
    }
    return opener ? opener(url) : openOnDesktop(url);
}

UIApplication::URLOpener UIApplication::setURLOpener(URLOpener opener) {
    std::lock_guard g(g_openerLock);
    URLOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}
