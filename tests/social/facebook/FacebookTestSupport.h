#pragma once
// What the Facebook Connect tests share: a fresh client home whose settings
// point the REST endpoint and the login host at a loopback peer, a request
// delegate that records what it hears, and the main loop spun on the
// machine's clock (the tests' manual clocks do not move while it waits).
#include <chrono>
#include <string>
#include <vector>

#include "../core/FreshClientHome.h"
#include "FacebookTestServer.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRunLoop.h"
#include "OFFBRequest.h"
#include "OFFBSession.h"
#include "OFSettings.h"

namespace fbtest {

template <class F>
bool spinUntil(F done, double seconds = 20.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

struct Home {
    FreshClientHome home;
    FacebookTestServer peer;
    Home() {
        OFSettings* settings = OFSettings::instance();
        settings->setDefaultTag("facebook-rest-url", peer.restURL());
        settings->setDefaultTag("facebook-rest-secure-url", peer.restURL());
        settings->setDefaultTag("facebook-video-upload-url", peer.restURL());
        settings->setDefaultTag("facebook-login-url", peer.rootURL());
    }
};

class RequestRecorder : public OFFBRequestDelegate {
public:
    void requestLoading(OFFBRequest* r) override { events.push_back("loading " + tag(r)); }
    void requestDidFailWithError(OFFBRequest* r, NSError* e) override {
        events.push_back("failed " + tag(r));
        error = e;
    }
    void requestDidLoad(OFFBRequest* r, NSObject* value) override {
        events.push_back("loaded " + tag(r));
        result = value;
    }
    void requestWasCancelled(OFFBRequest* r) override { events.push_back("cancelled " + tag(r)); }

    bool ended() const {
        for (auto& e : events)
            if (e.rfind("loaded", 0) == 0 || e.rfind("failed", 0) == 0) return true;
        return false;
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }
    static std::string tag(OFFBRequest* r) { return r->userInfo() ? r->userInfo()->description() : ""; }

    std::vector<std::string> events;
    Ref<NSError> error;
    Ref<NSObject> result;
};

}  // namespace fbtest
