/*
 * Stores one byte value per identifier as a keychain item and keeps a copy of it in memory.
 * Creating a wrapper reads the item once, and setting the data replaces the copy and writes it
 * straight back. Every query carries the shared marker as well as the account, except the static
 * clear, which matches on the marker alone.
 */
#include "OFKeychainWrapper.h"

#include <vector>

#include "SecKeychain.h"

NS_IMPLEMENT_CLASS(OFKeychainWrapper, NSObject)

const std::string& OFKeychainWrapper::marker() {
    static const std::string value = "ofx_keychain_magic";  // 18 bytes, no terminating zero
    return value;
}

OFKeychainWrapper* OFKeychainWrapper::keychainValueWithIdentifier(const std::string& identifier) {
    return NSMakeAutoreleased<OFKeychainWrapper>([&](OFKeychainWrapper* w) { return w->initWithIdentifier(identifier); });
}

bool OFKeychainWrapper::initWithIdentifier(const std::string& identifier) {
    identifier_ = identifier;
    loadKeychainData();
    return true;
}

void OFKeychainWrapper::loadKeychainData() {
    SecKeychain::Query query;
    query.generic = marker();
    query.account = identifier_;
    std::vector<SecKeychain::Item> found;
    // A failed lookup or an empty result leaves data_ as it was, which is null on a new wrapper.
    if (SecKeychain::copyMatching(query, false, &found) == errSecSuccess && !found.empty())
        data_ = NSData::dataWithBytes(found[0].data.data(), found[0].data.size());
}

void OFKeychainWrapper::setData(NSData* data) {
    data_ = data;
    saveKeychainData();
}

void OFKeychainWrapper::saveKeychainData() {
    // Null data is saved as an empty value; the item itself is not removed.
    std::string bytes = data_ ? std::string(static_cast<const char*>(data_->bytes()), data_->length()) : "";
    SecKeychain::Query query;
    query.generic = marker();
    query.account = identifier_;
    // Only a missing item leads to an add; another error from the update ends the save without a
    // second attempt.
    if (SecKeychain::update(query, bytes) == errSecItemNotFound) {
        SecKeychain::Item item;
        item.generic = marker();
        item.account = identifier_;
        item.data = bytes;
        SecKeychain::add(item);
    }
}

void OFKeychainWrapper::clearKeychain() {
    SecKeychain::Query query;
    query.generic = marker();
    SecKeychain::remove(query);
}
