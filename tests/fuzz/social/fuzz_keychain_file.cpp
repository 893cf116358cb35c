// The keychain file on untrusted bytes: as a whole file (under a fixed key
// it must not decrypt, short of a forged tag) and as the decrypted item
// list. A list that reads back encodes to a list that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SecKeychain.h"

namespace {
bool same(const SecKeychain::Item& a, const SecKeychain::Item& b) {
    return a.itemClass == b.itemClass && a.account == b.account && a.service == b.service && a.generic == b.generic &&
           a.server == b.server && a.securityDomain == b.securityDomain && a.type == b.type && a.data == b.data;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<SecKeychain::Item> items;
    const std::string key(32, '\x5a');
    if (!SecKeychain::decodeFile(bytes, key, &items) && !items.empty()) __builtin_trap();
    if (!SecKeychain::decodeItems(bytes, &items)) {
        if (!items.empty()) __builtin_trap();
        return 0;
    }
    if (items.size() > SecKeychain::kMaxItems) __builtin_trap();
    std::vector<SecKeychain::Item> again;
    if (!SecKeychain::decodeItems(SecKeychain::encodeItems(items), &again) || again.size() != items.size())
        __builtin_trap();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!same(items[i], again[i])) __builtin_trap();
    std::string sealed;
    if (!SecKeychain::encodeFile(items, key, &sealed) || !SecKeychain::decodeFile(sealed, key, &again) ||
        again.size() != items.size())
        __builtin_trap();
    return 0;
}
