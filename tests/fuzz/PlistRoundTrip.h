#pragma once
// The check shared by the property-list fuzz targets: whatever a reader
// accepts must either be refused by the XML writer for a reason the writer
// documents, or written and read back as the same graph. Any other outcome
// traps.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"

namespace plist_fuzz {

// Written here again, independently of the writer: whether XML 1.0 can hold the text.
inline bool xmlCanHold(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        std::size_t n;
        if (b < 0x80) cp = b, n = 1;
        else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, n = 2;
        else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, n = 3;
        else if ((b & 0xF8) == 0xF0) cp = b & 0x07, n = 4;
        else return false;
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (!(cp == 9 || cp == 10 || cp == 13 || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
              cp >= 0x10000))
            return false;
        i += n;
    }
    return true;
}

// Whether the writer must accept the graph.
inline bool writable(const NSObject* o) {
    if (auto* s = NSCast<NSString>(o)) return xmlCanHold(s->string());
    if (NSCast<NSNumber>(o) || NSCast<NSData>(o)) return true;
    if (auto* d = NSCast<NSDate>(o)) {
        double t = d->timeIntervalSinceReferenceDate();
        // 0001-01-01T00:00:00Z up to the end of 9999.
        return t >= -63113904000.0 && t < 252423993600.0;
    }
    if (auto* a = NSCast<NSArray>(o)) {
        for (NSObject* e : *a)
            if (!writable(e)) return false;
        return true;
    }
    if (auto* d = NSCast<NSDictionary>(o)) {
        for (auto [k, v] : *d)
            if (!xmlCanHold(k) || !writable(v)) return false;
        return true;
    }
    return false;  // NSNull and anything else
}

inline int numberKind(const NSNumber* n) { return n->isBoolean() ? 0 : n->isInteger() ? 1 : 2; }

// Equal as written: same classes, number kinds and values, keys in the same
// order; dates to the second, the resolution of the XML form.
inline bool same(const NSObject* a, const NSObject* b) {
    if (auto* x = NSCast<NSString>(a)) {
        auto* y = NSCast<NSString>(b);
        return y && x->string() == y->string();
    }
    if (auto* x = NSCast<NSNumber>(a)) {
        auto* y = NSCast<NSNumber>(b);
        return y && numberKind(x) == numberKind(y) && x->compare(y) == NSOrderedSame;
    }
    if (auto* x = NSCast<NSData>(a)) {
        auto* y = NSCast<NSData>(b);
        return y && x->isEqual(y);
    }
    if (auto* x = NSCast<NSDate>(a)) {
        auto* y = NSCast<NSDate>(b);
        return y && std::floor(x->timeIntervalSinceReferenceDate()) == y->timeIntervalSinceReferenceDate();
    }
    if (auto* x = NSCast<NSArray>(a)) {
        auto* y = NSCast<NSArray>(b);
        if (!y || x->count() != y->count()) return false;
        for (unsigned i = 0; i < x->count(); ++i)
            if (!same(x->objectAtIndex(i), y->objectAtIndex(i))) return false;
        return true;
    }
    if (auto* x = NSCast<NSDictionary>(a)) {
        auto* y = NSCast<NSDictionary>(b);
        if (!y || x->allKeys() != y->allKeys()) return false;
        for (auto [k, v] : *x)
            if (!same(v, y->objectForKey(k))) return false;
        return true;
    }
    return false;
}

inline void checkRoundTrip(NSObject* root) {
    std::string error;
    NSData* written = NSPropertyListSerialization::dataWithPropertyList(root, &error);
    if (!writable(root)) {
        if (written || error.empty()) __builtin_trap();
        return;
    }
    if (!written) __builtin_trap();
    NSObject* back = NSPropertyListSerialization::propertyListWithData(written, &error);
    if (!back || !same(root, back)) __builtin_trap();
    // Exact equality too, except where the XML form drops a date's fraction.
    NSData* again = NSPropertyListSerialization::dataWithPropertyList(back, &error);
    if (!again || !again->isEqual(written)) __builtin_trap();
}

}  // namespace plist_fuzz
