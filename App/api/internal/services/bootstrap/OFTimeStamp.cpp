/*
 * Fetches the server's time and hands it to a single process-wide delegate. A request goes out
 * through OFTimeStampService with a shared OFTimeStamp as its target, and the reply's first time
 * stamp, a different object, is what the delegate receives. The field map links the reply's keys
 * to the string setters by selector. Handles are registered under the class, so clearing the
 * delegate can cancel them together.
 */
#include "OFTimeStamp.h"

#include <atomic>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "OFResourceField.h"
#include "OFTimeStampService.h"

NS_IMPLEMENT_CLASS(OFTimeStamp, OFResource,
    cls.method("setTimeFromString:", &OFTimeStamp::setTimeFromString);
    cls.method("timeAsString", &OFTimeStamp::timeAsString);
    cls.method("setSecondsSinceEpochFromString:", &OFTimeStamp::setSecondsSinceEpochFromString);
    cls.method("getSecondsSinceEpochAsString", &OFTimeStamp::getSecondsSinceEpochAsString);
    cls.method("_getServerTimeSuccess:", &OFTimeStamp::_getServerTimeSuccess);
    cls.method("_getServerTimeFailure", &OFTimeStamp::_getServerTimeFailure);)

OFService* OFTimeStamp::service() const { return OFTimeStampService::sharedInstance(); }

NSDictionary* OFTimeStamp::dataDictionary() const {
    // Built on first use and shared by all instances. The extra retain keeps the dictionary alive
    // for the process, since dictionary() gives its caller no ownership.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setTimeFromString:"), sel("timeAsString")), "timestamp");
        m->setObject(OFResourceField::fieldSetter(sel("setSecondsSinceEpochFromString:"), sel("getSecondsSinceEpochAsString")), "seconds_since_epoch");
        return m;
    }();
    return map;
}

void OFTimeStamp::setTimeFromString(const std::string& v) { mTime = OFDateFormatter::railsFormatter()->dateFromString(v); }

std::string OFTimeStamp::timeAsString() const {
    // An unset time is written as "", so the formatter is not handed a null date.
    return mTime ? OFDateFormatter::railsFormatter()->stringFromDate(mTime) : std::string();
}

namespace {
std::atomic<OFTimeStampDelegate*> g_timeStampDelegate{nullptr};

// The class's invocations aim at one object that lives for the process.
OFTimeStamp* timeStampClassTarget() {
    static OFTimeStamp* one = NSMake<OFTimeStamp>([](OFTimeStamp* t) { return t->init(); });
    return one;
}
}  // namespace

void OFTimeStamp::setDelegate(OFTimeStampDelegate* delegate) {
    // The delegate is a plain pointer and is not kept alive here, so its owner must clear it
    // before it goes away. It is replaced before the requests are cancelled, so a callback set off
    // by the cancelling finds no delegate.
    g_timeStampDelegate = delegate;
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFTimeStampDelegate* OFTimeStamp::delegate() { return g_timeStampDelegate; }

OFRequestHandle* OFTimeStamp::getServerTime() {
    OFTimeStamp* target = timeStampClassTarget();
    OFRequestHandle* handle =
        OFTimeStampService::getServerTime(OFInvocation::invocationForTarget(target, sel("_getServerTimeSuccess:")),
                                          OFInvocation::invocationForTarget(target, sel("_getServerTimeFailure")));
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFTimeStamp::_getServerTimeSuccess(OFPaginatedSeries* series) {
    // A null series, an empty one and a first element of another class all end in the failure
    // callback.
    auto* stamp = series && series->count() > 0 ? dynamic_cast<OFTimeStamp*>(series->objectAtIndex(0)) : nullptr;
    if (!stamp) {
        _getServerTimeFailure();
        return;
    }
    // Read once into a local, so the null test and the call use the same pointer even if another
    // thread changes the delegate in between.
    if (auto* d = delegate()) d->didGetServerTime(stamp);
}

void OFTimeStamp::_getServerTimeFailure() {
    if (auto* d = delegate()) d->didFailGetServerTime();
}
