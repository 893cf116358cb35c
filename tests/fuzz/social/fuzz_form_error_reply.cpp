// A form's failed reply as the form base reads it: the first byte chooses
// the signed path's XML field errors (entities decoded twice) or an XP
// answer outside 200 to 299 (decoded JSON, the exception known). Either way
// the alert gets a text; field errors give whole lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "OFFormControllerHelper.h"
#include "OFJsonCoder.h"
#include "OFResourceRequest.h"
#include "OFServerException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    NSAutoreleasePool pool;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        OFServerException::registerForJsonCoding();
        OFResourceRequest* request = NSCreate<OFResourceRequest>();
        request->onResponseJSON(OFJsonCoder::decodeJson(body), 422);
        (void)OFFormControllerHelper::errorMessageForXPRequest(request);
        return 0;
    }
    NSError* error = NSError::errorWithDomain("NSURLErrorDomain", -1004, nullptr);
    const std::string message =
        OFFormControllerHelper::errorMessageForReply(NSData::dataWithBytes(body.data(), body.size()), error);
    if (message.empty()) __builtin_trap();
    // Field errors end every line; the transport line has none.
    if (message.find('\n') != std::string::npos && message.back() != '\n') __builtin_trap();
    return 0;
}
