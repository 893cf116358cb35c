#pragma once
// The device record the device session answers with: the users known on
// this device and its parental controls. JSON name "device".
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFJsonCoding.h"
#include "OFParentalControls.h"

class NSMutableDictionary;

class OFDevice : public NSObject, public OFJsonCoding {
    NS_CLASS(OFDevice, NSObject)

    NSArray* users() const { return users_; }
    // Anything but an array (a hostile reply) leaves no users.
    void setUsers(NSObject* users);
    OFParentalControls* parentalControls() const { return parentalControls_; }
    void setParentalControls(NSObject* controls);
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;

    static std::string classNameForJsonCoding() { return "device"; }
    static void registerJsonValueTypesForDecoding(NSMutableDictionary* map);
    // Both device classes, once, before the first reply is read.
    static void registerForJsonCoding();
    std::string jsonClassName() const override { return classNameForJsonCoding(); }
    void encodeWithJsonCoder(OFJsonCoder* coder) const override;

private:
    Ref<NSArray> users_;
    Ref<OFParentalControls> parentalControls_;
};
