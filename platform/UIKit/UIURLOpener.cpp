/*
 * Hands web URLs to a replaceable handler or, when none is set, to a spawned desktop program, with
 * a lock guarding the handler shared between threads.
 */
#include "UIKit/UIURLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace {
std::mutex g_lock;
std::function<bool(const std::string&)> g_handler;

bool launch(const std::string& url) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands the URL over and returns at once; reap it then.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
}  // namespace

bool UIURLOpener::openURL(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    std::function<bool(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // Copied out so the lock is free while the handler runs; a handler that calls setHandler
        // would otherwise deadlock on g_lock.
        handler = g_handler;
    }
    return handler ? handler(url) : launch(url);
}

void UIURLOpener::setHandler(std::function<bool(const std::string&)> handler) {
    std::lock_guard<std::mutex> g(g_lock);
    g_handler = std::move(handler);
}
