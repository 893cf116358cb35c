#pragma once
// One request parameter: a name with a text value, or a name with a blob and
// its data type.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFURLRequestParameter : public NSObject {
    NS_CLASS(OFURLRequestParameter, NSObject)

    bool initWithName(const std::string& name, const std::string& value);
    bool initWithName(const std::string& name, NSData* blob, const std::string& dataType);
    static OFURLRequestParameter* parameterWithName(const std::string& name, const std::string& value);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    NSData* blob() const { return blob_; }
    const std::string& dataType() const { return dataType_; }
    bool isBlob() const { return blob_.get() != nullptr; }

    std::string description() const override;

    // The escaped name, "=", the escaped value.
    std::string URLEncodedParameterString() const;
    // By name, then by value, plain character-code order on the escaped texts
    // (the order of the OAuth signature base string).
    int compare(const OFURLRequestParameter* other) const;

    // Joined with "&" in array order ("" for an empty array).
    static std::string parameterStringForParameters(const NSArray* parameters);
    static std::string parameterStringForDictionary(const NSDictionary* parameters);
    // Split at "=" and "&"; values are percent-decoded, names are not.
    static NSMutableDictionary* parameterDictionaryFromString(const std::string& text);
    static NSMutableArray* parametersFromString(const std::string& text);
    static NSMutableArray* parametersFromDictionary(const NSDictionary* parameters);

private:
    std::string name_, value_, dataType_;
    Ref<NSData> blob_;
};
