#pragma once
// A signed request whose JSON reply is decoded to resources and handed to a
// target and selector (one argument: the request). A reply object with a
// single member ({"user": {...}}) is unwrapped to that member's value.
#include "OFXPRequest.h"
#include "OFXPResponder.h"

class OFResourceRequest : public OFXPRequest, public OFXPResponder {
    NS_CLASS(OFResourceRequest, OFXPRequest)

    static OFResourceRequest* getRequestWithPath(const std::string& path);
    static OFResourceRequest* postRequestWithPath(const std::string& path, NSDictionary* body);
    static OFResourceRequest* deleteRequestWithPath(const std::string& path);
    // The query's pairs go into the path: DELETE carries no body.
    static OFResourceRequest* deleteRequestWithPath(const std::string& path, NSDictionary* query);

    // The target is not retained.
    OFResourceRequest* onRespondTarget(NSObject* target, SEL selector);
    void execute() override;

    void onResponseJSON(NSObject* json, int responseCode) override;

    NSObject* resources() const { return resources_; }
    int httpResponseCode() const { return httpResponseCode_; }
    NSObject* target() const { return target_; }
    SEL selector() const { return selector_; }

private:
    template <class Make>
    static OFResourceRequest* make(Make&& fill);

    NSObject* target_ = nullptr;
    SEL selector_ = nullptr;
    Ref<NSObject> resources_;
    int httpResponseCode_ = 0;
};
