// A reply of the signed xp/ path as the resource request reads it: decoded
// JSON (the exception and device classes known), a single-member object
// unwrapped. An exception always has a class; a device's fields are of
// their types; parental controls (the answer of turning them on) describe
// and encode themselves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFDevice.h"
#include "OFJsonCoder.h"
#include "OFParentalControls.h"
#include "OFResourceRequest.h"
#include "OFServerException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFServerException::registerForJsonCoding();
    OFDevice::registerForJsonCoding();
    std::string text(reinterpret_cast<const char*>(data), size);
    NSObject* json = OFJsonCoder::decodeJson(text);
    OFResourceRequest* request = NSCreate<OFResourceRequest>();
    request->onResponseJSON(json, 200);
    NSObject* resources = request->resources();
    if (auto* e = NSCast<OFServerException>(resources)) {
        if (e->className().empty()) __builtin_trap();
        (void)e->description();
        OFJsonCoder::encodeObject(e);
    }
    if (auto* d = NSCast<OFDevice>(resources)) {
        if (d->users() && !NSCast<NSArray>(d->users())) __builtin_trap();
        (void)d->description();
    }
    if (auto* p = NSCast<OFParentalControls>(resources)) {
        (void)p->description();
        OFJsonCoder::encodeObject(p);
    }
    return 0;
}
