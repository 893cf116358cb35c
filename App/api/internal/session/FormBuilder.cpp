#include "FormBuilder.h"

#include "Foundation/NSString.h"
#include "OFFormDataRequest.h"

void FormBuilder::addArgument(NSObject* value, const std::string& key) {
    if (!request_ || !value) return;
    // Numbers and other values travel as their text.
    request_->addPostValue(NSCast<NSString>(value) ? value : NSString::stringWithString(value->description()), key);
}
