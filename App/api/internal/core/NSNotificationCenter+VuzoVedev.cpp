/*
 * Runs a notification's observers on the main thread and holds a posting worker until they finish
 * or a shutdown releases it. The worker queues a block on the main run loop, then sleeps on a
 * condition variable shared by all posters. The block sets that poster's own flag and wakes
 * everyone to recheck. One mutex guards the flags, the shutdown state and the waiter count.
 */
#include "NSNotificationCenter+VuzoVedev.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"

namespace {
std::mutex g_notificationCenterLock;
std::condition_variable g_changed;
bool g_shuttingDown = false;
// Counts shutdowns begun: a waiter released by one must stay released even when
// the shutdown has already ended by the time the waiter's thread runs again.
unsigned long g_shutdowns = 0;
int g_waiting = 0;

struct Delivery {
    bool done = false;
};
}  // namespace

void OFPostNotificationOnMainThread(NSNotification* notification) {
    if (!notification) return;
    if (NSThread::isMainThread()) {
        NSNotificationCenter::defaultCenter()->postNotification(notification);
        return;
    }
    // Shared with the block, because a poster released by a shutdown returns before the block has
    // run and set the flag.
    auto delivery = std::make_shared<Delivery>();
    Ref<NSNotification> held(notification);
    NSRunLoop::mainRunLoop()->perform([held, delivery] {
        try {
            NSNotificationCenter::defaultCenter()->postNotification(held);
        } catch (...) {
            // A throwing observer also ends the wait; without this the poster would sleep on until
            // a shutdown.
            std::lock_guard<std::mutex> hold(g_notificationCenterLock);
            delivery->done = true;
            g_changed.notify_all();
            throw;
        }
        std::lock_guard<std::mutex> hold(g_notificationCenterLock);
        delivery->done = true;
        g_changed.notify_all();
    });
    std::unique_lock<std::mutex> hold(g_notificationCenterLock);
    ++g_waiting;
    const unsigned long shutdownsBefore = g_shutdowns;
    // The condition is tested before sleeping, so a delivery finished before the lock was taken is
    // not missed. With g_shutdowns at 2 on entry, a begin and end in quick succession leave it at
    // 3 and the flag false, and the waiter still leaves.
    g_changed.wait(hold, [&] { return delivery->done || g_shuttingDown || g_shutdowns != shutdownsBefore; });
    --g_waiting;
}

void OFPostNotificationOnMainThreadName(const std::string& name, NSObject* object, NSDictionary* userInfo) {
    OFPostNotificationOnMainThread(NSNotification::notificationWithName(name, object, userInfo));
}

void OFMainThreadPostsBeginShutdown() {
    std::lock_guard<std::mutex> hold(g_notificationCenterLock);
    g_shuttingDown = true;
    ++g_shutdowns;
    g_changed.notify_all();
}

void OFMainThreadPostsEndShutdown() {
    std::lock_guard<std::mutex> hold(g_notificationCenterLock);
    g_shuttingDown = false;
}

int OFMainThreadPostsWaiting() {
    std::lock_guard<std::mutex> hold(g_notificationCenterLock);
    return g_waiting;
}
