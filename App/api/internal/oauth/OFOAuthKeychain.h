#pragma once
// The store of the OAuth client's keychain items: internet-password items
// named by security domain, server and account, in the platform keychain
// (one encrypted file under Library/, mode 0600, written atomically). The
// items of the plain property list an older client kept are carried over
// at the first use and that file is removed.
#include <string>
#include <utility>
#include <vector>

#include "SecKeychain.h"

class OFOAuthKeychain {
public:
    // The file the items are in (the keychain's).
    static std::string path() { return SecKeychain::path(); }
    // The plain property list of the older store ("Library/OFOAuthKeychain.plist").
    static std::string legacyPath();
    // "" when the item is missing (or the file cannot be read).
    static std::string find(const std::string& securityDomain, const std::string& server, const std::string& account);
    // Answers whether the item was written.
    static bool add(const std::string& securityDomain, const std::string& server, const std::string& account,
                    const std::string& value);
    static void remove(const std::string& securityDomain, const std::string& server, const std::string& account);
    // Sets each named item to its value ("" removes it) in one write, so that
    // a process killed meanwhile leaves the old items or the new ones, never
    // a value removed and not yet added again. Answers whether it was written.
    static bool set(const std::string& securityDomain, const std::string& server,
                    const std::vector<std::pair<std::string, std::string>>& accountsAndValues);
};
