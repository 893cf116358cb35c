/*
 * Pairs a start index with a dictionary of attributes; it stores no length, so where a run ends is
 * for its owner to work out. Creation, copying and decoding all go through initWithIndex, which
 * guarantees a dictionary that is never null and belongs to this run alone.
 */
#include "ZAttributeRun.h"

#include "Foundation/NSNumber.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(ZAttributeRun, NSObject)

ZAttributeRun* ZAttributeRun::attributeRunWithIndex(size_t index, const NSDictionary* attributes) {
    return NSMakeAutoreleased<ZAttributeRun>([&](ZAttributeRun* r) { return r->initWithIndex(index, attributes); });
}

bool ZAttributeRun::init() { return initWithIndex(0, nullptr); }

bool ZAttributeRun::initWithIndex(size_t index, const NSDictionary* attributes) {
    index_ = index;
    attributes_ = attributes ? NSMutableDictionary::dictionaryWithDictionary(attributes)
                             : NSMutableDictionary::dictionary();
    return true;
}

// The new run gets its own dictionary, so adding or removing attributes in one does not show in
// the other. The caller owns the result.
NSObject* ZAttributeRun::copyWithZone(void*) const {
    return NSMake<ZAttributeRun>([&](ZAttributeRun* r) { return r->initWithIndex(index_, attributes_); });
}

// The same attributes at another index make a different run.
bool ZAttributeRun::isEqual(const NSObject* other) const {
    auto* o = NSCast<ZAttributeRun>(other);
    return o && o->index_ == index_ && o->attributes_->isEqualToDictionary(attributes_);
}

std::string ZAttributeRun::description() const {
    std::string pairs;
    for (auto [key, value] : *attributes_) {
        if (!pairs.empty()) pairs += " ";
        pairs += NSFormat("%@=%@", key, value);
    }
    return NSFormat("<%@: %p index=%lu attributes={%@}>", className(), static_cast<const void*>(this),
                    static_cast<unsigned long>(index_), pairs);
}

void ZAttributeRun::encodeWithCoder(NSCoder* coder) const {
    coder->encodeObject(NSNumber::numberWithUnsignedLongLong(index_), "index");
    coder->encodeObject(attributes_, "attributes");
}

bool ZAttributeRun::initWithCoder(NSCoder* coder) {
    auto* index = NSCast<NSNumber>(coder->decodeObjectForKey("index"));
    auto* attributes = NSCast<NSDictionary>(coder->decodeObjectForKey("attributes"));
    // A negative number is refused before the unsigned conversion, which would turn -1 into a huge
    // index. Missing attributes are accepted and become an empty dictionary.
    if (!index || index->doubleValue() < 0) return false;
    return initWithIndex(static_cast<size_t>(index->unsignedLongLongValue()), attributes);
}
