/*
 * Writes event times as ages while an object tree is turned into JSON. A coder fixes its reference
 * time once, in init, and encodeObject subtracts "_timestamp" values from it, so the events of one
 * encode call share the same "now" however long the encoding takes. The values it reads are the
 * ones addTimestampToDictionary stored as text earlier.
 */
#include "OFTimeIntervalEncoder.h"

#include <cstdio>
#include <cstdlib>

#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFJsonObjectContext.h"
#include "OFJsonParser.h"

NS_IMPLEMENT_CLASS(OFTimeIntervalEncoder, OFJsonCoder)

namespace {
std::string decimal(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}
}  // namespace

OFTimeIntervalEncoder::OFTimeIntervalEncoder() = default;
OFTimeIntervalEncoder::~OFTimeIntervalEncoder() = default;

bool OFTimeIntervalEncoder::init() {
    if (!OFJsonCoder::init()) return false;
    timeOfEncode_ = NSDate::date();
    return true;
}

std::string OFTimeIntervalEncoder::encode(NSObject* object) {
    OFTimeIntervalEncoder* coder = NSCreate<OFTimeIntervalEncoder>();
    coder->beginEncode();
    coder->internalEncodeObject(object);
    coder->finishEncode();
    return coder->encodedJson();
}

void OFTimeIntervalEncoder::addTimestampToDictionary(NSMutableDictionary* dictionary) {
    if (!dictionary) return;
    dictionary->setObject(NSString::stringWithString(decimal(NSDate::timeIntervalSinceReferenceDateNow())),
                          "_timestamp");
}

void OFTimeIntervalEncoder::encodeObject(NSObject* value, const std::string& key) {
    if (key != "_timestamp") {
        OFJsonCoder::encodeObject(value, key);
        return;
    }
    // Text and numbers are both accepted; any other value counts as 0. A stored "100.000000"
    // encoded at 160.5 comes out as "time_delta" with "60.500000", and the "_timestamp" key itself
    // is not written.
    double logged = 0;
    if (auto* s = NSCast<NSString>(value)) logged = std::strtod(s->string().c_str(), nullptr);
    else if (auto* n = NSCast<NSNumber>(value)) logged = n->doubleValue();
    double age = timeOfEncode_->timeIntervalSinceReferenceDate() - logged;
    OFJsonCoder::encodeObject(NSString::stringWithString(decimal(age)), "time_delta");
}
