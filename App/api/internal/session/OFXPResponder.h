#pragma once
// What receives the reply of a signed "xp/" request: as text, as the raw
// bytes or as decoded JSON, each with the HTTP status (0 when the exchange
// failed). Every method is optional.
#include <string>

class NSData;
class NSObject;

class OFXPResponder {
public:
    virtual ~OFXPResponder() = default;
    virtual void onResponseText(const std::string& text, int responseCode) {
        (void)text;
        (void)responseCode;
    }
    virtual void onResponseData(NSData* data, int responseCode) {
        (void)data;
        (void)responseCode;
    }
    // json is nullptr when the reply did not decode.
    virtual void onResponseJSON(NSObject* json, int responseCode) {
        (void)json;
        (void)responseCode;
    }
};
