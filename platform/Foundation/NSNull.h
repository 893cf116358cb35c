#pragma once
// The one object that stands for "no value" inside collections, which cannot
// hold nullptr.
#include "Foundation/NSObject.h"

class NSNull : public NSObject {
    NS_CLASS(NSNull, NSObject)

    // The shared instance; it lives until the process ends.
    static NSNull* null();

    // Every NSNull stands for the same absence.
    bool isEqual(const NSObject* other) const override { return NSCast<NSNull>(other) != nullptr; }
    std::size_t hash() const override { return 0x6e756c6c; }
    std::string description() const override { return "<null>"; }
    NSObject* copyWithZone(void*) const override;
};
