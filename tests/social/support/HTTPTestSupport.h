#pragma once
// What the HTTP engine's tests share: a delegate that records its calls, the
// main loop spun until a condition holds, and small response helpers.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "HTTPTestServer.h"
#include "OFHTTPRequest.h"

namespace httptest {

// Spins the main loop until the condition holds or the time runs out. The
// limit gives up only on what never happens: under ThreadSanitizer on a
// loaded machine a start-up and a request can take well over ten seconds.
template <class F>
bool spinUntil(F done, double seconds = 60.0) {
    double end = NSClock::monotonic() + seconds;
    while (!done()) {
        if (NSClock::monotonic() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

class Recorder : public NSObject {
    NS_CLASS(Recorder, NSObject)
public:
    void started(NSObject*) { add("started"); }
    void headers(NSObject*) { add("headers"); }
    void finished(NSObject*) { add("finished"); }
    void failed(NSObject* r) {
        auto* req = NSCast<OFHTTPRequest>(r);
        add("failed:" + std::to_string(req && req->error() ? req->error()->code() : 0));
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
    int count(const std::string& what) {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (auto& e : events) n += e == what;
        return n;
    }
    bool ended() {
        std::lock_guard<std::mutex> g(lock);
        for (auto& e : events)
            if (e == "finished" || e.rfind("failed", 0) == 0) return true;
        return false;
    }
    void add(const std::string& e) {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    std::mutex lock;
    std::vector<std::string> events;
};

// Also takes the body in pieces.
class DataRecorder : public Recorder {
    NS_CLASS(DataRecorder, Recorder)
public:
    void data(NSObject*, NSObject* d) {
        auto* bytes = NSCast<NSData>(d);
        std::lock_guard<std::mutex> g(lock);
        pieces.push_back(bytes ? std::string(bytes->view()) : "");
    }
    std::vector<std::string> pieces;
};

inline NSURL* url(const std::string& s) { return NSURL::URLWithString(s); }

// A request with the recorder as delegate.
inline OFHTTPRequest* request(const std::string& u, NSObject* delegate = nullptr) {
    OFHTTPRequest* r = OFHTTPRequest::requestWithURL(url(u));
    r->setDelegate(delegate);
    r->setTimeOutSeconds(5);
    return r;
}

inline std::string body(OFHTTPRequest* r) {
    NSData* d = r->responseData();
    return d ? std::string(d->view()) : std::string("<nil>");
}

// The text gzip-compressed, as a server sends a compressed body.
std::string gzipped(const std::string& text);

}  // namespace httptest
