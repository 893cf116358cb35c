// The Connect dialogs' reading of page answers on untrusted text: the
// "fbconnect:" address with its auth token, and the session reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "OFFBConnectAnswer.h"
#include "OFFBRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string text(reinterpret_cast<const char*>(data), size);
    // The first line is the address, the rest the document it came from.
    size_t nl = text.find('\n');
    std::string url = text.substr(0, nl);
    std::string document = nl == std::string::npos ? "" : text.substr(nl + 1);
    OFFBConnectAnswer::classify(url, document);
    std::string token;
    if (OFFBConnectAnswer::authToken(url, &token)) {
        if (token.empty() || token.find('&') != std::string::npos) __builtin_trap();
        if (url.find("auth_token=" + token) == std::string::npos) __builtin_trap();
    }
    NSError* error = nullptr;
    NSObject* reply = OFFBRequest::parseXMLResponse(NSData::dataWithBytes(data, size), &error);
    OFFBConnectAnswer::Session session;
    if (OFFBConnectAnswer::sessionFromReply(reply, &session) && (!session.uid || session.key.empty()))
        __builtin_trap();
    return 0;
}
