#include "Foundation/NSAutoreleasePool.h"

#include "Foundation/NSObject.h"

namespace {
// The implicit pool of a thread that never made one: drained at thread exit.
struct ImplicitPool {
    std::vector<NSObject*> objects;
    ~ImplicitPool() {
        while (!objects.empty()) {
            std::vector<NSObject*> batch;
            batch.swap(objects);
            for (NSObject* o : batch) o->release();
        }
    }
};

thread_local std::vector<NSAutoreleasePool*> t_pools;
thread_local ImplicitPool t_implicit;
}  // namespace

NSAutoreleasePool::NSAutoreleasePool() { t_pools.push_back(this); }

NSAutoreleasePool::~NSAutoreleasePool() {
    drain();
    // Pools nest strictly; an inner pool left alive is popped with this one.
    while (!t_pools.empty()) {
        NSAutoreleasePool* top = t_pools.back();
        t_pools.pop_back();
        if (top == this) break;
    }
}

void NSAutoreleasePool::drain() {
    // Releasing may autorelease more objects into this pool: repeat until empty.
    while (!objects_.empty()) {
        std::vector<NSObject*> batch;
        batch.swap(objects_);
        for (NSObject* o : batch) o->release();
    }
}

void NSAutoreleasePool::addObject(NSObject* obj) {
    if (!t_pools.empty())
        t_pools.back()->objects_.push_back(obj);
    else
        t_implicit.objects.push_back(obj);
}

std::size_t NSAutoreleasePool::depth() { return t_pools.size(); }
