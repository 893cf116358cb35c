/*
 * Holds a class name and a message that come either from a decoded reply or from the client
 * itself. The type is registered with the JSON coder while the program loads; the decoder then
 * fills an object through the two setters, found by selector, and encoding writes the same two
 * keys back.
 */
#include "OFServerException.h"

#include <cstdio>
#include <mutex>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFJsonCoder.h"
#include "OFJsonObjectValue.h"

NS_IMPLEMENT_CLASS(OFServerException, NSObject,
    cls.method("setClassName:", &OFServerException::setClassName);
    cls.method("setMessage:", &OFServerException::setMessage);
)

namespace {
// Known to the decoder before any reply can arrive.
[[maybe_unused]] const bool serverExceptionRegisteredAtLoad = [] {
    OFServerException::registerForJsonCoding();
    return true;
}();
}  // namespace

void OFServerException::registerForJsonCoding() {
    static std::once_flag once;
    // The load-time call and any later one share this flag, so the class is registered once
    // however often this runs.
    std::call_once(once, [] { OFJsonCoder::registerCodingClass<OFServerException>(); });
}

OFServerException* OFServerException::serverExceptionWithClass(const std::string& className,
                                                               const std::string& message) {
    OFServerException* e = NSCreate<OFServerException>();
    e->className_ = className.empty() ? "ServerException" : className;
    e->message_ = message;
    return e;
}

OFServerException* OFServerException::sslFailureException() {
    return serverExceptionWithClass("SSLFailure",
                                    "Unable to authenticate SSL certificate. Please check your date and time settings!");
}

void OFServerException::setClassName(NSObject* name) {
    auto* text = NSCast<NSString>(name);
    className_ = text && !text->string().empty() ? text->string() : "ServerException";
}

void OFServerException::setMessage(NSObject* message) {
    auto* text = NSCast<NSString>(message);
    // A value that is not a string leaves an empty message; unlike the class name, it gets no
    // default.
    message_ = text ? text->string() : "";
}

std::string OFServerException::description() const {
    char address[32];
    // The cast keeps the low 32 bits, so on a 64-bit platform 0x1000020a0 is printed as 0x20a0.
    std::snprintf(address, sizeof address, "0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    return "<OFServerException: " + std::string(address) + ", class: " + className_ + ", message: " + message_ + ">";
}

void OFServerException::registerJsonValueTypesForDecoding(NSMutableDictionary* map) {
    // These selectors must match the names given to NS_IMPLEMENT_CLASS, and the keys those in
    // encodeWithJsonCoder.
    map->setObject(OFJsonObjectValue::valueWithSelector(sel("setClassName:")), "class");
    map->setObject(OFJsonObjectValue::valueWithSelector(sel("setMessage:")), "message");
}

void OFServerException::encodeWithJsonCoder(OFJsonCoder* coder) const {
    coder->encodeObject(NSString::stringWithString(className_), "class");
    coder->encodeObject(NSString::stringWithString(message_), "message");
}
