/*
 * Requests are answered by selector, and each handler here repeats its reply under the same
 * selector to the target through forward, so a request needs to know only the forwarder, and
 * detach is enough to silence it.
 */
#include "OFTableReplyForwarder.h"

#include "Foundation/Ref.h"

NS_IMPLEMENT_CLASS(OFTableReplyForwarder, NSObject,
    cls.method("_onDataLoadedWrapper:", &OFTableReplyForwarder::dataLoaded);
    cls.method("_onDataFailedLoading:", &OFTableReplyForwarder::dataFailedLoading);
    cls.method("_paginationRequestSucceeded:chainedDelegate:", &OFTableReplyForwarder::paginationSucceeded);
    cls.method("_paginationRequestFailed:chainedDelegate:", &OFTableReplyForwarder::paginationFailed);
    cls.method("_streamingPaginationSucceeded:", &OFTableReplyForwarder::streamingSucceeded);
    cls.method("_customFailHandler", &OFTableReplyForwarder::customFailHandler);
)

OFTableReplyForwarder* OFTableReplyForwarder::forwarderTo(NSObject* target) {
    OFTableReplyForwarder* forwarder = NSCreate<OFTableReplyForwarder>();
    forwarder->mTarget = target;
    return forwarder;
}

void OFTableReplyForwarder::forward(const char* selector, NSObject* a, NSObject* b, int count) {
    if (!mTarget) return;
    // The handler may drop the last other reference to the list, for example by popping it, so it
    // is held until the call returns.
    Ref<NSObject> keep(mTarget);
    SEL s = sel(selector);
    // A plain list has no pagination or streaming handlers; such a reply is dropped quietly.
    if (!mTarget->respondsToSelector(s)) return;
    // The count, not a null test, picks the call: a null reply with count 1 is still passed as the
    // one argument.
    if (count == 0)
        mTarget->performSelector(s);
    else if (count == 1)
        mTarget->performSelector(s, a);
    else
        mTarget->performSelector(s, a, b);
}

void OFTableReplyForwarder::dataLoaded(NSObject* data) { forward("_onDataLoadedWrapper:", data, nullptr, 1); }
void OFTableReplyForwarder::dataFailedLoading(NSObject* data) {
    forward("_onDataFailedLoading:", data, nullptr, 1);
}
void OFTableReplyForwarder::paginationSucceeded(NSObject* data, NSObject* chained) {
    forward("_paginationRequestSucceeded:chainedDelegate:", data, chained, 2);
}
void OFTableReplyForwarder::paginationFailed(NSObject* data, NSObject* chained) {
    forward("_paginationRequestFailed:chainedDelegate:", data, chained, 2);
}
void OFTableReplyForwarder::streamingSucceeded(NSObject* data) {
    forward("_streamingPaginationSucceeded:", data, nullptr, 1);
}
void OFTableReplyForwarder::customFailHandler() { forward("_customFailHandler", nullptr, nullptr, 0); }
