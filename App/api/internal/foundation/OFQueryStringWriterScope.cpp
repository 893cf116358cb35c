/*
 * Makes the record of one scope: its name and whether its children are list elements.
 */
#include "OFQueryStringWriterScope.h"

NS_IMPLEMENT_CLASS(OFQueryStringWriterScope, NSObject)

OFQueryStringWriterScope* OFQueryStringWriterScope::scopeWithName(const std::string& name, bool isArray) {
    auto* s = NSCreate<OFQueryStringWriterScope>();
    s->name = name;
    s->isArray = isArray;
    return s;
}
