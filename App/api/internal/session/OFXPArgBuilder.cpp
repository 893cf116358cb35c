/*
 * Walks nested dictionaries and arrays and hands their leaves to a builder under bracketed names.
 * flattenValue picks the container's function, which calls it back one level deeper, so the name
 * grows along the path.
 */
#include "OFXPArgBuilder.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"

namespace {
// Nesting deeper than any request the client makes is cut off rather than
// followed without bound.
constexpr int kMaxDepth = 32;

void flattenValue(NSObject* value, const std::string& name, OFXPArgBuilder& builder, int depth);

void flattenArray(NSArray* array, const std::string& name, OFXPArgBuilder& builder, int depth) {
    const std::string element = name + "[]";
    for (unsigned i = 0; i < array->count(); ++i) {
        NSObject* item = array->objectAtIndex(i);
        // Leaves go straight to the builder, so a null item reaches addArgument, unlike a null
        // dictionary value.
        if (NSCast<NSDictionary>(item) || NSCast<NSArray>(item)) flattenValue(item, element, builder, depth + 1);
        else builder.addArgument(item, element);
    }
}

void flattenDictionary(NSDictionary* dictionary, const std::string& outer, OFXPArgBuilder& builder, int depth) {
    for (auto [key, value] : *dictionary) {
        // An empty outer name marks the top level: "a" stays "a", while "a" inside "user" becomes
        // "user[a]".
        std::string field = outer.empty() ? key : outer + "[" + key + "]";
        flattenValue(value, field, builder, depth + 1);
    }
}

void flattenValue(NSObject* value, const std::string& name, OFXPArgBuilder& builder, int depth) {
    if (!value || depth > kMaxDepth) return;
    if (auto* d = NSCast<NSDictionary>(value)) flattenDictionary(d, name, builder, depth);
    else if (auto* a = NSCast<NSArray>(value)) flattenArray(a, name, builder, depth);
    else builder.addArgument(value, name);
}
}  // namespace

void OFXPArgBuilder::flatten(NSObject* value, const std::string& name, OFXPArgBuilder& builder) {
    flattenValue(value, name, builder, 0);
}
