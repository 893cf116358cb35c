#pragma once
#include <string>

#include "Foundation/NSObject.h"

// One open scope of a query-string writer.
class OFQueryStringWriterScope : public NSObject {
    NS_CLASS(OFQueryStringWriterScope, NSObject)

    static OFQueryStringWriterScope* scopeWithName(const std::string& name, bool isArray);
    std::string name;
    bool isArray = false;
};
