#pragma once
// A caller's hold on one running request: an OAuth loader queued through the
// provider or an HTTP request. The request is not retained; the registry
// clears it when the request ends, so a handle outlives its request safely
// and cancelling it afterwards does nothing.
#include "Foundation/NSObject.h"

class OFRequestHandle : public NSObject {
    NS_CLASS(OFRequestHandle, NSObject)

    // Autoreleased.
    static OFRequestHandle* requestHandle(NSObject* request);
    bool initWithRequest(NSObject* request);

    // The request, retained for the caller (autoreleased), or nullptr once it ended.
    NSObject* request() const;
    NSClass* requestKlass() const;

    // An OAuth loader is cancelled through the provider; an HTTP request is
    // completed in the registry, loses its delegate and is cancelled. Then
    // the handle forgets it.
    void cancel();

private:
    friend class OFRequestHandlesForModule;
    // Both guarded by the registry's lock.
    NSObject* mRequest = nullptr;
    NSClass* mRequestKlass = nullptr;
};
