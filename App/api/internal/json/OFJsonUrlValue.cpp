#include "OFJsonUrlValue.h"

#include "OFJsonNumbers.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"

NS_IMPLEMENT_CLASS(OFJsonUrlValue, OFJsonValueType)

void OFJsonUrlValue::setValue(NSObject* value, NSObject* target) const {
    auto* s = NSCast<NSString>(value);
    // A temporary from the view: the decoded string keeps no std::string of its own.
    NSURL* url = s ? NSURL::URLWithString(std::string(s->view())) : nullptr;
    target->performSelector(selector(), NSArg(static_cast<NSObject*>(url)));
}
