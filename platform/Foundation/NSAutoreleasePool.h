#pragma once
// Autorelease pools form a stack per thread. Creating one pushes it; draining
// releases every object handed to it (objects autoreleased while draining are
// released too); destroying it drains and pops it.
//
// A thread that autoreleases with no pool of its own gets an implicit pool
// that drains when the thread ends, so nothing leaks.
#include <cstddef>
#include <vector>

class NSObject;

class NSAutoreleasePool {
public:
    NSAutoreleasePool();
    ~NSAutoreleasePool();
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;

    void drain();
    std::size_t pendingCount() const { return objects_.size(); }

    // Hands obj to the calling thread's innermost pool.
    static void addObject(NSObject* obj);
    // Pools on the calling thread's stack (the implicit pool not counted).
    static std::size_t depth();

private:
    std::vector<NSObject*> objects_;
};
