#pragma once
// Two objects taken as one value: the key and value type of the feed
// parser's handler tables.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class FPXMLPair : public NSObject {
    NS_CLASS(FPXMLPair, NSObject)

    // Autoreleased.
    static FPXMLPair* pairWithFirst(NSObject* first, NSObject* second);
    bool initWithFirst(NSObject* first, NSObject* second);

    NSObject* first() const { return first_; }
    NSObject* second() const { return second_; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override;
    NSObject* copyWithZone(void*) const override;

private:
    Ref<NSObject> first_, second_;
};
