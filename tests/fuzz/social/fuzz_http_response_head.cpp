// The response-head reader and the authentication-challenge reader on
// untrusted bytes: lines split at CR LF as a server sends them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OFHTTPAuthChallenge.h"
#include "OFHTTPResponseHead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    OFHTTPResponseHead head;
    size_t at = 0;
    while (at <= text.size() && !head.isComplete() && head.state() != OFHTTPResponseHead::State::Invalid) {
        size_t end = text.find("\r\n", at);
        head.addLine(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    if (head.isComplete() && (head.statusCode() < 100 || head.statusCode() > 999)) __builtin_trap();
    // A field's joined value begins with its own and only grows by the later ones.
    const auto& fields = head.fields();
    for (size_t i = 0; i < fields.size() && i < 64; ++i) {
        std::string joined = head.joinedValue(i);
        if (joined.compare(0, fields[i].second.size(), fields[i].second) != 0) __builtin_trap();
    }
    if (!head.joinedValue(fields.size()).empty()) __builtin_trap();
    double timeout = 60;
    head.connectionReusable(&timeout);
    if (timeout < 0) __builtin_trap();
    auto challenge = OFHTTPAuthChallenge::fromHeaderValues(head.allValues("WWW-Authenticate"));
    if (challenge.isValid() && challenge.scheme != "Basic" && challenge.scheme != "Digest" && challenge.scheme != "NTLM")
        __builtin_trap();
    auto all = OFHTTPAuthChallenge::parse(text);
    if (all.size() > 16) __builtin_trap();
    return 0;
}
