#pragma once
// An authentication challenge read from "WWW-Authenticate" or
// "Proxy-Authenticate" header values: the scheme and its parameters (realm,
// nonce, qop, ...). Of several challenges the strongest we can answer wins:
// NTLM, then Digest, then Basic.
#include <map>
#include <string>
#include <vector>

struct OFHTTPAuthChallenge {
    // "Basic", "Digest" or "NTLM" as the platform names them; "" when none.
    std::string scheme;
    std::map<std::string, std::string> parameters;  // names in lower case

    std::string realm() const {
        auto it = parameters.find("realm");
        return it == parameters.end() ? "" : it->second;
    }
    bool requiresAccountDomain() const { return scheme == "NTLM"; }
    bool isValid() const { return !scheme.empty(); }

    // The best challenge of the header values; scheme "" when nothing usable.
    static OFHTTPAuthChallenge fromHeaderValues(const std::vector<std::string>& values);
    // Every challenge of one header value, in order (unknown schemes included).
    static std::vector<OFHTTPAuthChallenge> parse(const std::string& value);
};
