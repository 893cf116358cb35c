/*
 * Retains two objects, either of which may be null, and compares, hashes and prints them as one
 * value.
 */
#include "FPXMLPair.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(FPXMLPair, NSObject)

FPXMLPair* FPXMLPair::pairWithFirst(NSObject* first, NSObject* second) {
    return NSMakeAutoreleased<FPXMLPair>([&](FPXMLPair* p) { return p->initWithFirst(first, second); });
}

bool FPXMLPair::initWithFirst(NSObject* first, NSObject* second) {
    first_ = first;
    second_ = second;
    return true;
}

namespace {
// The pointer test lets two nulls match and guards the call on a null `a`.
bool same(const NSObject* a, const NSObject* b) { return a == b || (a && a->isEqual(b)); }
}  // namespace

bool FPXMLPair::isEqual(const NSObject* other) const {
    auto* p = NSCast<FPXMLPair>(other);
    return p && same(first_, p->first_) && same(second_, p->second_);
}

// Null counts as 0. XOR ignores order, so (x, y) and (y, x) share a hash though isEqual tells them
// apart; equal pairs still hash alike, as a key needs.
std::size_t FPXMLPair::hash() const {
    std::size_t a = first_ ? first_->hash() : 0, b = second_ ? second_->hash() : 0;
    return a ^ b ^ 0xABADBABEu;
}

std::string FPXMLPair::description() const {
    return NSFormat("<%s: (%@, %@)>", className(), first_.get(), second_.get());
}

// The copy is a new pair that shares the same two objects.
NSObject* FPXMLPair::copyWithZone(void*) const {
    return NSMake<FPXMLPair>([&](FPXMLPair* p) { return p->initWithFirst(first_, second_); });
}
