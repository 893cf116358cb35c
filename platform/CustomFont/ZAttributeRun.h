#pragma once
// One run of an attributed string: the index of its first character (UTF-16
// units) and its attributes, a private mutable copy of what it was made
// from.
#include <cstddef>

#include "Foundation/NSCoder.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class ZAttributeRun : public NSObject, public NSCoding {
    NS_CLASS(ZAttributeRun, NSObject)

    // Autoreleased.
    static ZAttributeRun* attributeRunWithIndex(size_t index, const NSDictionary* attributes);

    // Index 0, no attributes.
    bool init() override;
    // nullptr attributes give an empty dictionary.
    bool initWithIndex(size_t index, const NSDictionary* attributes);

    size_t index() const { return index_; }
    NSMutableDictionary* attributes() const { return attributes_.get(); }

    NSObject* copyWithZone(void*) const override;
    bool isEqual(const NSObject* other) const override;
    // "<ZAttributeRun: ADDRESS index=N attributes={KEY=VALUE ...}>".
    std::string description() const override;

    // Keys "index" (a number) and "attributes".
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    size_t index_ = 0;
    Ref<NSMutableDictionary> attributes_;
};
