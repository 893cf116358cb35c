#include "Foundation/NSLock.h"

#include <chrono>
#include <cstdint>
#include <unordered_map>

NS_IMPLEMENT_CLASS(NSLock, NSObject)
NS_IMPLEMENT_CLASS(NSRecursiveLock, NSObject)
NS_IMPLEMENT_CLASS(NSCondition, NSObject)

void NSCondition::wait() { cv_.wait(m_); }

bool NSCondition::waitFor(double seconds) {
    return cv_.wait_for(m_, std::chrono::duration<double>(seconds)) == std::cv_status::no_timeout;
}

namespace {
// One recursive mutex per object while some thread holds or waits for it.
struct SyncEntry {
    std::recursive_mutex mutex;
    int users = 0;
};
std::mutex g_tableLock;
std::unordered_map<const void*, SyncEntry>& syncTable() {
    static auto* t = new std::unordered_map<const void*, SyncEntry>;
    return *t;
}
}  // namespace

NSSynchronized::NSSynchronized(const void* object) : object_(object) {
    {
        std::lock_guard g(g_tableLock);
        SyncEntry& e = syncTable()[object];
        ++e.users;
        m_ = &e.mutex;  // node-based map: the address stays valid while users > 0
    }
    m_->lock();
}

NSSynchronized::~NSSynchronized() {
    m_->unlock();
    std::lock_guard g(g_tableLock);
    auto it = syncTable().find(object_);
    if (--it->second.users == 0) syncTable().erase(it);
}
