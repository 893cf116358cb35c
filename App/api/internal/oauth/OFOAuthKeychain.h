#pragma once
// The store of the OAuth client's keychain items: internet-password items
// named by security domain, server and account, kept in one property list
// under Library/ that only the user may read or write (mode 0600). Every
// change is written at once (to a temporary file, then moved over the old).
#include <string>
#include <utility>
#include <vector>

class OFOAuthKeychain {
public:
    // The file; "Library/OFOAuthKeychain.plist" of the home folder.
    static std::string path();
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
