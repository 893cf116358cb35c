#pragma once
// Headers as a log line may print them: the values that carry a credential
// (the session cookie, a password, a request signature) are masked, so that a
// diagnostic log handed over with a bug report gives none of them away.
#include <string_view>

class NSDictionary;

class OFLoggedHeaders {
public:
    // "Cookie", "Set-Cookie", "Authorization" and "X-OF-Signature", in any case.
    static bool isSecret(std::string_view name);
    // An autoreleased copy with the secret values masked; nullptr stays nullptr.
    static NSDictionary* masked(const NSDictionary* headers);

    static constexpr const char* kMask = "(hidden)";
};
