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

// The room of the last pool that ended on this thread, taken by the next one:
// a pool made per request or per turn of a loop grows no list of its own.
struct SpareRoom {
    std::vector<NSObject*> objects;
    bool alive = true;
    ~SpareRoom() { alive = false; }
};
thread_local SpareRoom t_spare;
}  // namespace

NSAutoreleasePool::NSAutoreleasePool() {
    if (t_spare.alive) objects_.swap(t_spare.objects);
    t_pools.push_back(this);
}

NSAutoreleasePool::~NSAutoreleasePool() {
    drain();
    // Pools nest strictly; an inner pool left alive is popped with this one.
    while (!t_pools.empty()) {
        NSAutoreleasePool* top = t_pools.back();
        t_pools.pop_back();
        if (top == this) break;
    }
    // Kept unless it is more than a busy turn needs (a pool that held a whole
    // decode should not pin its room for good).
    if (t_spare.alive && objects_.capacity() > t_spare.objects.capacity() && objects_.capacity() <= 4096)
        t_spare.objects.swap(objects_);
}

void NSAutoreleasePool::drain() {
    // Releasing may autorelease more objects into this pool: repeat until empty.
    while (!objects_.empty()) {
        std::vector<NSObject*> batch;
        batch.swap(objects_);
        for (NSObject* o : batch) o->release();
        // Nothing new came in: the batch's room is the pool's again.
        if (objects_.empty()) {
            batch.clear();
            objects_.swap(batch);
        }
    }
}

void NSAutoreleasePool::addObject(NSObject* obj) {
    if (!t_pools.empty())
        t_pools.back()->objects_.push_back(obj);
    else
        t_implicit.objects.push_back(obj);
}

std::size_t NSAutoreleasePool::depth() { return t_pools.size(); }
