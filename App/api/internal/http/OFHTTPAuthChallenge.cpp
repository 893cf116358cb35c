#include "OFHTTPAuthChallenge.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include "Foundation/NSStringUtilities.h"

namespace {
bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c);
}

std::string canonicalScheme(const std::string& s) {
    if (strcasecmp(s.c_str(), "basic") == 0) return "Basic";
    if (strcasecmp(s.c_str(), "digest") == 0) return "Digest";
    if (strcasecmp(s.c_str(), "ntlm") == 0) return "NTLM";
    return s;
}
}  // namespace

std::vector<OFHTTPAuthChallenge> OFHTTPAuthChallenge::parse(const std::string& value) {
    // challenge = scheme [ 1*SP ( token68 / #auth-param ) ], challenges separated by ","
    std::vector<OFHTTPAuthChallenge> out;
    size_t i = 0, n = value.size();
    auto skipSpace = [&] {
        while (i < n && (value[i] == ' ' || value[i] == '\t')) ++i;
    };
    while (i < n && out.size() < 16) {
        skipSpace();
        while (i < n && value[i] == ',') {
            ++i;
            skipSpace();
        }
        size_t start = i;
        while (i < n && isTokenChar(value[i])) ++i;
        if (i == start) {
            ++i;  // garbage: skip one character and look again
            continue;
        }
        OFHTTPAuthChallenge c;
        c.scheme = canonicalScheme(value.substr(start, i - start));
        // Parameters until the next token that is not followed by "=".
        while (i < n) {
            skipSpace();
            while (i < n && value[i] == ',') {
                ++i;
                skipSpace();
            }
            size_t nameStart = i;
            while (i < n && isTokenChar(value[i])) ++i;
            size_t nameEnd = i;
            skipSpace();
            if (nameEnd == nameStart) {
                if (i < n) ++i;
                continue;
            }
            if (i >= n || value[i] != '=') {
                // A new scheme begins (or a token68): a bare token after a scheme
                // with no parameters yet is its token68.
                if (c.parameters.empty() && (i >= n || value[i] == ',')) {
                    c.parameters["token68"] = value.substr(nameStart, nameEnd - nameStart);
                    continue;
                }
                i = nameStart;
                break;
            }
            ++i;  // '='
            while (i < n && value[i] == '=') ++i;  // token68 padding
            skipSpace();
            std::string v;
            if (i < n && value[i] == '"') {
                ++i;
                while (i < n && value[i] != '"') {
                    if (value[i] == '\\' && i + 1 < n) ++i;
                    v += value[i++];
                }
                if (i < n) ++i;
            } else {
                size_t vs = i;
                while (i < n && value[i] != ',' && value[i] != ' ' && value[i] != '\t') ++i;
                v = value.substr(vs, i - vs);
            }
            if (c.parameters.size() < 32) c.parameters[NSStr::lowercase(value.substr(nameStart, nameEnd - nameStart))] = v;
        }
        out.push_back(std::move(c));
    }
    return out;
}

OFHTTPAuthChallenge OFHTTPAuthChallenge::fromHeaderValues(const std::vector<std::string>& values) {
    OFHTTPAuthChallenge best;
    int bestRank = 0;
    for (auto& v : values) {
        for (auto& c : parse(v)) {
            int rank = c.scheme == "NTLM" ? 3 : c.scheme == "Digest" ? 2 : c.scheme == "Basic" ? 1 : 0;
            if (rank > bestRank) {
                best = c;
                bestRank = rank;
            }
        }
    }
    return best;
}
