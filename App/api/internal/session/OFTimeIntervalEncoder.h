#pragma once
// The JSON coder of event uploads: every "_timestamp" entry (seconds since
// 2001-01-01, as text) is written as "time_delta", the event's age at the
// moment of encoding, so the server never relies on the device's clock.
#include "Foundation/NSDate.h"
#include "OFJsonCoder.h"

class NSMutableDictionary;

class OFTimeIntervalEncoder : public OFJsonCoder {
    NS_CLASS(OFTimeIntervalEncoder, OFJsonCoder)

    OFTimeIntervalEncoder();
    ~OFTimeIntervalEncoder() override;
    bool init() override;
    // The JSON text of the object, ages measured from now.
    static std::string encode(NSObject* object);
    // Sets "_timestamp" to now.
    static void addTimestampToDictionary(NSMutableDictionary* dictionary);

    void encodeObject(NSObject* value, const std::string& key) override;
    NSDate* timeOfEncode() const { return timeOfEncode_; }

private:
    Ref<NSDate> timeOfEncode_;
};
