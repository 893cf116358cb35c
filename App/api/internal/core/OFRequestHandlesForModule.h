#pragma once
// The live request handles of each public class ("module"), so that clearing
// a class's delegate cancels what it started. The registry exists only while
// some module has an entry. It is changed from the main thread and from the
// provider's request thread, under one lock; nothing is called out of it
// while the lock is held (cancelling reaches the provider, whose completion
// path comes back here).
#include <vector>

#include "Foundation/NSObject.h"

class OFRequestHandle;

class OFRequestHandlesForModule {
public:
    // A nil handle is ignored.
    static void addHandle(OFRequestHandle* handle, const NSClass* module);
    // Clears and drops, in each module, the first handle of this request.
    static void completeRequest(NSObject* request);
    // Cancels every handle of the module and drops its entry; the registry
    // goes when it holds no entries.
    static void cancelAllRequestsForModule(const NSClass* module);

    // For tests and diagnostics.
    static bool registryExists();
    static std::size_t handleCount(const NSClass* module);

private:
    friend class OFRequestHandle;
    // Takes the handle's request (retained) and class, clearing both.
    static NSObject* takeRequest(OFRequestHandle* handle, NSClass** klass);
    // The handle's request (autoreleased) and class, read under the lock.
    static NSObject* requestOf(const OFRequestHandle* handle);
    static NSClass* requestKlassOf(const OFRequestHandle* handle);
};
