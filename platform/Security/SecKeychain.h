#pragma once
// The keychain: small named secrets of the application (generic and
// internet passwords), kept in one file under Library/ encrypted with
// AES-256-GCM. The 32-byte key is in a file of its own beside it; both are
// readable by the user alone (mode 0600). Every write draws a fresh IV and
// goes to a temporary file that is then moved over the old one, so a process
// killed meanwhile leaves the old items or the new ones.
//
// A file that does not decrypt (cut short, written by someone else, or its
// key gone) is moved aside as "Keychain.db.unreadable" (a later one as
// "Keychain.db.unreadable.2", and so on: none replaces another) and the
// keychain starts empty; it is never half-read. A key file that holds no key
// is kept aside the same way. Only a missing key file means "no key": a file
// that cannot be read now (EIO, no descriptor left) fails the call with
// errSecIO and leaves both files as they are. Thread-safe.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Status codes, as the platform's item operations answer them.
enum : int32_t {
    errSecSuccess = 0,
    errSecIO = -36,
    errSecParam = -50,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300,
    errSecDecode = -26275,
};

// Item classes.
inline constexpr const char* kSecClassGenericPassword = "genp";
inline constexpr const char* kSecClassInternetPassword = "inet";

class SecKeychain {
public:
    struct Item {
        std::string itemClass = kSecClassGenericPassword;
        std::string account;
        std::string service;         // generic passwords
        std::string generic;         // the generic attribute (a marker of the items' owner)
        std::string server;          // internet passwords
        std::string securityDomain;  // internet passwords
        int64_t type = 0;            // a four-character code, 0 when unset
        std::string data;            // the secret
    };
    // What an operation matches: the class always, every other attribute
    // only when it is set (non-empty; type when non-zero).
    struct Query {
        std::string itemClass = kSecClassGenericPassword;
        std::string account, service, generic, server, securityDomain;
        int64_t type = 0;
        bool matches(const Item& item) const;
    };

    // errSecDuplicateItem when an item with the same class and attributes exists.
    static int32_t add(const Item& item);
    // Replaces the data of every matching item; errSecItemNotFound when none.
    static int32_t update(const Query& query, const std::string& data);
    // The first match, or all of them (in the order added).
    static int32_t copyMatching(const Query& query, bool all, std::vector<Item>* out);
    static int32_t remove(const Query& query);
    // Several changes in one write: the function edits the item list and
    // answers whether to save it.
    static int32_t modify(const std::function<bool(std::vector<Item>& items)>& change);

    // The files of the current home folder.
    static std::string path();
    static std::string keyPath();

    // --- the file format, usable alone (the fuzz target reads through it) ---
    // "BKC1", a 12-byte IV, the AES-256-GCM ciphertext of the encoded items, a
    // 16-byte tag. False (and no items) for anything that does not decrypt
    // and decode whole.
    static bool decodeFile(const std::string& bytes, const std::string& key, std::vector<Item>* items);
    static bool encodeFile(const std::vector<Item>& items, const std::string& key, std::string* bytes);
    // The plaintext item list; bounded: at most kMaxItems items of kMaxFieldBytes per field.
    static bool decodeItems(const std::string& plain, std::vector<Item>* items);
    static std::string encodeItems(const std::vector<Item>& items);

    static constexpr std::size_t kMaxItems = 4096;
    static constexpr std::size_t kMaxFieldBytes = 1 << 20;
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
};
