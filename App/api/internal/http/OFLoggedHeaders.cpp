/*
 * Copies a header dictionary for logging, replacing credential values by a fixed mask and leaving
 * the original untouched.
 */
#include "OFLoggedHeaders.h"

#include <strings.h>

#include <string>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"

bool OFLoggedHeaders::isSecret(std::string_view name) {
    for (const char* secret : {"Cookie", "Set-Cookie", "Authorization", "X-OF-Signature"}) {
        std::string_view s(secret);
        // A string_view need not end in a null byte, so equal lengths are required before
        // comparing; "Cookie2" therefore does not match "Cookie".
        if (name.size() == s.size() && strncasecmp(name.data(), secret, s.size()) == 0) return true;
    }
    return false;
}

NSDictionary* OFLoggedHeaders::masked(const NSDictionary* headers) {
    if (!headers) return nullptr;
    NSMutableDictionary* copy = NSMutableDictionary::dictionary();
    for (auto [name, value] : *headers)
        copy->setObject(isSecret(name) ? NSString::stringWithString(kMask) : value, std::string(name));
    return copy;
}
