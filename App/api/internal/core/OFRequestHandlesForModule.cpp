/*
 * Keeps a list of live request handles for each module, behind one mutex. addHandle files a
 * handle; completeRequest clears it when its request ends, and takeRequest does so when it is
 * cancelled. cancelAllRequestsForModule removes a whole entry and cancels its handles one by one.
 * Handles are moved into local vectors so that their release, like the cancelling, happens after
 * the lock is let go.
 */
#include "OFRequestHandlesForModule.h"

#include <memory>
#include <mutex>
#include <utility>

#include "Foundation/Ref.h"
#include "OFRequestHandle.h"

namespace {

// One entry per module, compared by class pointer. The Refs keep handles alive even when the
// caller keeps none.
struct Entry {
    const NSClass* module;
    std::vector<Ref<OFRequestHandle>> handles;
};

// A function-local static is built on first use and its initialisation is thread-safe, so
// registration does not depend on start-up order.
std::mutex& registryLock() {
    static std::mutex lock;
    return lock;
}
// Made on the first registration, dropped when it holds no entries.
std::unique_ptr<std::vector<Entry>>& handlesRegistry() {
    static std::unique_ptr<std::vector<Entry>> entries;
    return entries;
}

}  // namespace

void OFRequestHandlesForModule::addHandle(OFRequestHandle* handle, const NSClass* module) {
    if (!handle) return;
    std::lock_guard<std::mutex> guard(registryLock());
    auto& entries = handlesRegistry();
    if (!entries) {
        entries = std::make_unique<std::vector<Entry>>();
        entries->reserve(64);
    }
    // A module's first handle creates its entry; later ones join it. Handles are not checked for
    // duplicates.
    for (Entry& entry : *entries) {
        if (entry.module == module) {
            entry.handles.emplace_back(handle);
            return;
        }
    }
    Entry entry{module, {}};
    entry.handles.reserve(8);
    entry.handles.emplace_back(handle);
    entries->push_back(std::move(entry));
}

void OFRequestHandlesForModule::completeRequest(NSObject* request) {
    if (!request) return;
    std::vector<Ref<OFRequestHandle>> dropped;  // released outside the lock
    {
        std::lock_guard<std::mutex> guard(registryLock());
        auto& entries = handlesRegistry();
        if (!entries) return;
        // The search goes on through all entries, because one request may have handles under
        // several modules. An entry emptied here stays, so the registry still exists with a handle
        // count of 0.
        for (Entry& entry : *entries) {
            for (auto it = entry.handles.begin(); it != entry.handles.end(); ++it) {
                if ((*it)->mRequest == request) {
                    (*it)->mRequest = nullptr;
                    (*it)->mRequestKlass = nullptr;
                    dropped.push_back(std::move(*it));
                    entry.handles.erase(it);
                    // erase invalidates the iterator, so the inner loop must end here.
                    break;
                }
            }
        }
    }
}

void OFRequestHandlesForModule::cancelAllRequestsForModule(const NSClass* module) {
    std::vector<Ref<OFRequestHandle>> handles;
    {
        std::lock_guard<std::mutex> guard(registryLock());
        auto& entries = handlesRegistry();
        if (!entries) return;
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            if (it->module == module) {
                // Moved out under the lock and cancelled after it: cancel calls takeRequest, which
                // locks the same non-recursive mutex and would deadlock if it were still held.
                handles = std::move(it->handles);
                entries->erase(it);
                break;
            }
        }
        if (entries->empty()) entries.reset();
    }
    // These handles have left the registry, but the vector still holds them, and each cancel
    // clears its own request.
    for (auto& handle : handles) handle->cancel();
}

bool OFRequestHandlesForModule::registryExists() {
    std::lock_guard<std::mutex> guard(registryLock());
    return handlesRegistry() != nullptr;
}

// A module whose requests have all ended gives 0, the same as one never registered.
std::size_t OFRequestHandlesForModule::handleCount(const NSClass* module) {
    std::lock_guard<std::mutex> guard(registryLock());
    auto& entries = handlesRegistry();
    if (!entries) return 0;
    for (Entry& entry : *entries)
        if (entry.module == module) return entry.handles.size();
    return 0;
}

NSObject* OFRequestHandlesForModule::takeRequest(OFRequestHandle* handle, NSClass** klass) {
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the lock is
    // released before these handles are.
    std::vector<Ref<OFRequestHandle>> dropped;  // released after the lock
    std::lock_guard<std::mutex> guard(registryLock());
    NSObject* request = handle->mRequest;
    *klass = handle->mRequestKlass;
    // Whoever ends the request clears the handle under this lock before
    // letting go of it, so retaining it here is safe.
    if (request) request->retain();
    handle->mRequest = nullptr;
    handle->mRequestKlass = nullptr;
    // A cancelled handle leaves its module too: once cleared, completeRequest
    // can no longer find it, and image views cancel often.
    if (auto& entries = handlesRegistry())
        for (Entry& entry : *entries)
            for (auto it = entry.handles.begin(); it != entry.handles.end(); ++it)
                if (it->get() == handle) {
                    dropped.push_back(std::move(*it));
                    entry.handles.erase(it);
                    // Leaves only the innermost loop, so a handle filed under several modules is
                    // removed from each of them.
                    break;
                }
    return request;
}

NSObject* OFRequestHandlesForModule::requestOf(const OFRequestHandle* handle) {
    NSObject* request = nullptr;
    {
        std::lock_guard<std::mutex> guard(registryLock());
        // Retained while the lock is held; otherwise another thread could end the request and free
        // it between the read and the retain. The matching release is left to the autorelease
        // below.
        request = NSRetain(handle->mRequest);
    }
    return NSAutorelease(request);
}

NSClass* OFRequestHandlesForModule::requestKlassOf(const OFRequestHandle* handle) {
    std::lock_guard<std::mutex> guard(registryLock());
    return handle->mRequestKlass;
}
