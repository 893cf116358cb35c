#pragma once
// Whether the device's parental controls are on (user-generated content is
// then refused). Read from the device session's JSON ("parental_control").
#include <string>

#include "Foundation/NSObject.h"
#include "OFJsonCoding.h"

class NSMutableDictionary;

class OFParentalControls : public NSObject, public OFJsonCoding {
    NS_CLASS(OFParentalControls, NSObject)

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    std::string description() const override;

    static std::string classNameForJsonCoding() { return "parental_control"; }
    static void registerJsonValueTypesForDecoding(NSMutableDictionary* map);
    std::string jsonClassName() const override { return classNameForJsonCoding(); }
    void encodeWithJsonCoder(OFJsonCoder* coder) const override;

private:
    bool enabled_ = false;
};
