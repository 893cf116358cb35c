/*
 * Holds one named request parameter, either a string value or a blob with its data type, and
 * renders it as text.
 */
#include "OFURLRequestParameter.h"

NS_IMPLEMENT_CLASS(OFURLRequestParameter, NSObject)

bool OFURLRequestParameter::initWithName(const std::string& name, const std::string& value) {
    name_ = name;
    value_ = value;
    return true;
}

bool OFURLRequestParameter::initWithName(const std::string& name, NSData* blob, const std::string& dataType) {
    name_ = name;
    // A null blob becomes an empty NSData, so description() has an object to ask for its length.
    blob_ = blob ? blob : NSData::data();
    dataType_ = dataType;
    return true;
}

OFURLRequestParameter* OFURLRequestParameter::parameterWithName(const std::string& name, const std::string& value) {
    return NSMakeAutoreleased<OFURLRequestParameter>(
        [&](OFURLRequestParameter* p) { return p->initWithName(name, value); });
}

std::string OFURLRequestParameter::description() const {
    return isBlob() ? name_ + "=<" + dataType_ + ", " + std::to_string(blob_->length()) + " bytes>" : name_ + "=" + value_;
}
