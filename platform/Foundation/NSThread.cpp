/*
 * Starts detached threads and tells the main thread from others by comparing thread ids with one
 * stored id. That id is a plain variable, so markMainThread belongs before other threads begin
 * asking.
 */
#include "Foundation/NSThread.h"

#include <chrono>
#include <thread>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/Ref.h"

namespace {
// Static initialisation runs on the thread that starts the program.
std::thread::id g_mainId = std::this_thread::get_id();
thread_local std::string t_name;
}  // namespace

bool NSThread::isMainThread() { return std::this_thread::get_id() == g_mainId; }

void NSThread::markMainThread() { g_mainId = std::this_thread::get_id(); }

void NSThread::detachNewThread(std::function<void()> task, const std::string& name) {
    std::thread([task = std::move(task), name] {
        // Set on the new thread itself, because t_name is thread-local and the starter would only
        // change its own copy.
        t_name = name;
        NSAutoreleasePool pool;
        try {
            task();
        } catch (const std::exception& e) {
            // An exception escaping a thread ends the program, as on the platform.
            NSException::reportUncaught(e);
            std::_Exit(1);
        }
    }).detach();
}

void NSThread::detachNewThreadSelector(SEL selector, NSObject* target, NSObject* argument) {
    // The closure copies these references, which keeps both objects alive after the caller
    // returns.
    Ref<NSObject> t(target), a(argument);
    detachNewThread([t, a, selector] { t->performSelector(selector, NSArg(a.get())); });
}

void NSThread::sleepForTimeInterval(double seconds) {
    // Zero, negative and NaN intervals return at once.
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string NSThread::currentName() { return isMainThread() ? std::string("main") : t_name; }
