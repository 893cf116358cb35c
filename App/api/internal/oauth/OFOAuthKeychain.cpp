/*
 * Reads and writes the OAuth client's items in the platform keychain, each named by security
 * domain, server and account. Every lookup or change first calls migratePlainStore(), which moves
 * the items of the former plain file over and afterwards costs only a check that the file is gone.
 * Writes run inside SecKeychain::modify, where setIn edits the item list, so several changes can
 * share one write.
 */
#include "OFOAuthKeychain.h"

#include <unistd.h>

#include <mutex>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSPathUtilities.h"
#include "SecKeychain.h"

namespace {
// The item type: the four characters "oaut" as one big-endian number.
constexpr int64_t kItemType = 1868658036;

SecKeychain::Query query(const std::string& domain, const std::string& server, const std::string& account) {
    SecKeychain::Query q;
    q.itemClass = kSecClassInternetPassword;
    q.securityDomain = domain;
    q.server = server;
    q.account = account;
    return q;
}

// Type and data are not compared: an item with the same name but another type counts as the same
// one and is replaced by setIn.
bool sameItem(const SecKeychain::Item& i, const std::string& domain, const std::string& server,
              const std::string& account) {
    return i.itemClass == kSecClassInternetPassword && i.securityDomain == domain && i.server == server &&
           i.account == account;
}

void setIn(std::vector<SecKeychain::Item>& items, const std::string& domain, const std::string& server,
           const std::string& account, const std::string& value) {
    // Erasing first keeps at most one item per name, and it makes an empty value a plain removal,
    // since nothing is then added back.
    std::erase_if(items, [&](const SecKeychain::Item& i) { return sameItem(i, domain, server, account); });
    if (value.empty()) return;
    SecKeychain::Item item;
    item.itemClass = kSecClassInternetPassword;
    item.securityDomain = domain;
    item.server = server;
    item.account = account;
    item.type = kItemType;
    item.data = value;
    items.push_back(item);
}

// The store used to be a plain property list; its items are carried into
// the keychain once (those already there win) and the plain file goes.
void migratePlainStore() {
    static std::mutex lock;
    // Held for the whole move, so that two threads of this process cannot both find the file and
    // carry it over at once.
    std::lock_guard<std::mutex> hold(lock);
    const std::string plain = OFOAuthKeychain::legacyPath();
    if (::access(plain.c_str(), F_OK) != 0) return;
    NSMutableDictionary* old = NSMutableDictionary::dictionaryWithContentsOfFile(plain);
    int32_t status = errSecSuccess;
    if (old) {
        // When this write fails the plain file stays where it is, and the next keychain call tries
        // the move again.
        status = SecKeychain::modify([&](std::vector<SecKeychain::Item>& items) {
            for (auto [key, value] : *old) {
                auto* entry = NSCast<NSDictionary>(value);
                // "inet\n<domain>\n<server>\n<account>"
                std::vector<std::string> parts;
                std::size_t at = 0, nl;
                // Splits at each newline and keeps empty fields: "inet\nd\n\na" gives "inet", "d",
                // "" and "a". The last field has no newline after it, so it is added after the
                // loop.
                while ((nl = key.find('\n', at)) != std::string::npos) {
                    parts.push_back(key.substr(at, nl - at));
                    at = nl + 1;
                }
                parts.push_back(key.substr(at));
                // Entries that are not dictionaries or whose key does not have exactly four fields
                // are skipped. An account name containing a newline would make five.
                if (!entry || parts.size() != 4 || parts[0] != "inet") continue;
                bool present = false;
                // A keychain item is at least as new as the plain one, so an old value must not
                // overwrite it.
                for (const auto& i : items) present = present || sameItem(i, parts[1], parts[2], parts[3]);
                if (!present) setIn(items, parts[1], parts[2], parts[3], entry->stringForKey("value"));
            }
            return true;
        });
    }
    // Removed only once its items are safe (an unreadable file holds none).
    if (status == errSecSuccess) ::unlink(plain.c_str());
}
}  // namespace

std::string OFOAuthKeychain::legacyPath() { return NSLibraryDirectory() + "/OFOAuthKeychain.plist"; }

std::string OFOAuthKeychain::find(const std::string& domain, const std::string& server, const std::string& account) {
    migratePlainStore();
    std::vector<SecKeychain::Item> found;
    // A failed lookup and a missing item both give "", so callers cannot tell them apart.
    if (SecKeychain::copyMatching(query(domain, server, account), false, &found) != errSecSuccess || found.empty())
        return "";
    return found[0].data;
}

bool OFOAuthKeychain::add(const std::string& domain, const std::string& server, const std::string& account,
                          const std::string& value) {
    migratePlainStore();
    return SecKeychain::modify([&](std::vector<SecKeychain::Item>& items) {
               setIn(items, domain, server, account, value);
               return true;
           }) == errSecSuccess;
}

void OFOAuthKeychain::remove(const std::string& domain, const std::string& server, const std::string& account) {
    // Needed before a removal too: an item still in the plain file would otherwise be carried into
    // the keychain by a later call and reappear.
    migratePlainStore();
    SecKeychain::remove(query(domain, server, account));
}

bool OFOAuthKeychain::set(const std::string& domain, const std::string& server,
                          const std::vector<std::pair<std::string, std::string>>& accountsAndValues) {
    migratePlainStore();
    return SecKeychain::modify([&](std::vector<SecKeychain::Item>& items) {
               // Applied in order, so if an account is listed twice the later value wins.
               for (const auto& [account, value] : accountsAndValues) setIn(items, domain, server, account, value);
               return true;
           }) == errSecSuccess;
}
