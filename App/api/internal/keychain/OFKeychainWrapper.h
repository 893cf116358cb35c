#pragma once
// One byte value per identifier in the keychain, as a generic-password
// item whose generic attribute is the client's marker ("ofx_keychain_magic"),
// so that its items are told apart from others of the application.
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFKeychainWrapper : public NSObject {
    NS_CLASS(OFKeychainWrapper, NSObject)

    // Autoreleased, its value loaded (nullptr data when there is no item).
    static OFKeychainWrapper* keychainValueWithIdentifier(const std::string& identifier);
    bool initWithIdentifier(const std::string& identifier);

    const std::string& identifier() const { return identifier_; }
    NSData* data() const { return data_; }
    // Keeps the value and saves it (updating the item, or adding it).
    void setData(NSData* data);

    // Removes every item carrying the marker.
    static void clearKeychain();
    static const std::string& marker();

private:
    void loadKeychainData();
    void saveKeychainData();

    std::string identifier_;
    Ref<NSData> data_;
};
