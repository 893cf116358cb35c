#pragma once
// What a list's requests answer to: it passes each reply on to the list
// while the list wants it. The list lets go of it when the list is popped or
// destroyed, so a late reply reaches nothing (and the request does not keep
// a popped list alive).
#include "Foundation/NSObject.h"

class OFTableReplyForwarder : public NSObject {
    NS_CLASS(OFTableReplyForwarder, NSObject)

    // Autoreleased; the target is not retained.
    static OFTableReplyForwarder* forwarderTo(NSObject* target);
    NSObject* target() const { return mTarget; }
    void detach() { mTarget = nullptr; }

    void dataLoaded(NSObject* data);
    void dataFailedLoading(NSObject* data);
    void paginationSucceeded(NSObject* data, NSObject* chained);
    void paginationFailed(NSObject* data, NSObject* chained);
    void streamingSucceeded(NSObject* data);
    // A list's own failure handler, which takes no reply.
    void customFailHandler();

private:
    void forward(const char* selector, NSObject* a, NSObject* b, int count);

    NSObject* mTarget = nullptr;
};
