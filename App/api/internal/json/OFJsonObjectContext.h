#pragma once
// One JSON object or array being decoded.
#include <cstddef>
#include <string>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

struct OFJsonClassRecord;

class OFJsonObjectContext : public NSObject {
    NS_CLASS(OFJsonObjectContext, NSObject)

    static OFJsonObjectContext* context();

    // What a plain container becomes when it closes. An array's members wait
    // on the coder's stack from `firstMember` on, so that it is made once, at
    // its final size; a dictionary's are filled in place in `entries`, which
    // the dictionary then adopts, so that each key is copied once.
    enum class Shape { Undecided, Dictionary, Array };
    Shape shape = Shape::Undecided;
    std::size_t firstMember = 0;
    NSDictionary::EntryVector entries;
    // The size of the last dictionary closed at this depth: records at one
    // depth mostly share a shape, so the next is made at that size at once.
    // The first at a depth starts with room for a small record's members
    // rather than growing one by one.
    std::size_t entriesHint = 4;
    // The last first key at this depth that named no registered class:
    // records at one depth repeat their first key, and the registry is not
    // searched for it again. Kept, like the hint, when the context is reused.
    std::string plainFirstKey;
    bool hasPlainFirstKey = false;
    // A registered class's instance being filled; nullptr otherwise.
    Ref<NSObject> object;
    // The key whose value is awaited; empty when none.
    std::string unresolvedKey;
    bool hasUnresolvedKey = false;
    // The registered class being filled; nullptr for plain dictionaries and arrays.
    const OFJsonClassRecord* klassInfo = nullptr;
    bool shouldIgnoreNextMapStart = false;
    bool shouldIgnoreNextMapEnd = false;
};
