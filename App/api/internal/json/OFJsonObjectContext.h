#pragma once
// One JSON object or array being decoded.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

struct OFJsonClassRecord;

class OFJsonObjectContext : public NSObject {
    NS_CLASS(OFJsonObjectContext, NSObject)

    static OFJsonObjectContext* context();

    // What is being filled: a registered class's instance, a mutable
    // dictionary or array, or nullptr before the first key.
    Ref<NSObject> object;
    // The key whose value is awaited; empty when none.
    std::string unresolvedKey;
    bool hasUnresolvedKey = false;
    // The registered class being filled; nullptr for plain dictionaries and arrays.
    const OFJsonClassRecord* klassInfo = nullptr;
    bool shouldIgnoreNextMapStart = false;
    bool shouldIgnoreNextMapEnd = false;
};
