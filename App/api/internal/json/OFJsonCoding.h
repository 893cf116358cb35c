#pragma once
// What a class does to take part in JSON coding: its JSON name, the value
// types of its fields for decoding (OFJsonCoder::registerCodingClass), and
// writing its fields when encoded.
#include <string>

class OFJsonCoder;
class NSMutableDictionary;

class OFJsonCoding {
public:
    virtual ~OFJsonCoding() = default;
    // The class's JSON name, as its static classNameForJsonCoding() answers.
    virtual std::string jsonClassName() const = 0;
    virtual void encodeWithJsonCoder(OFJsonCoder* coder) const = 0;
};
