/*
 * kind_ tells which of i_, u_ and d_ holds the value: Booleans and integers use i_, integers too
 * large for it use u_, and both real kinds use d_. Comparison is by value across kinds without
 * rounding integers to double, equality is built on it, and the hash is kept in step with
 * equality. Conversions to integers saturate for reals but keep the low bits for integers.
 */
#include "Foundation/NSNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

NS_IMPLEMENT_CLASS(NSNumber, NSObject)

namespace {

// 2^63 and 2^64 are exact as doubles, whereas the largest 64-bit integers are not, so they serve
// as exclusive upper limits.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// Order of a signed integer against an unsigned one.
int compareSU(int64_t s, uint64_t u) {
    // The sign is settled first because the cast would turn -1 into 2^64 - 1.
    if (s < 0) return -1;
    auto su = static_cast<uint64_t>(s);
    return su < u ? -1 : su > u ? 1 : 0;
}

// Exact order of an integer against a double that is not NaN.
int compareSD(int64_t s, double d) {
    // The range tests come first so that the cast of the floor below is defined; -2^63 itself
    // passes, being the smallest int64_t.
    if (d >= kTwo63) return -1;
    if (d < -kTwo63) return 1;
    // Comparing with the floor avoids rounding s: 9007199254740993 ranks above 9007199254740992.0,
    // though as a double it would round to the same value.
    double f = std::floor(d);
    auto fi = static_cast<int64_t>(f);
    if (s < fi) return -1;
    if (s > fi) return 1;
    // The integer parts are equal here, so a fraction puts d above: 2 against 2.5 gives -1. For -2
    // against -2.5 the floor is -3 and the answer was already 1.
    return d > f ? -1 : 0;
}

// The unsigned counterpart; d must not be NaN here either. Negative d is answered first, since its
// floor could not be cast.
int compareUD(uint64_t u, double d) {
    if (d < 0) return 1;
    if (d >= kTwo64) return -1;
    double f = std::floor(d);
    auto fu = static_cast<uint64_t>(f);
    if (u < fu) return -1;
    if (u > fu) return 1;
    return d > f ? -1 : 0;
}

// Real to integer, toward zero, saturating; NaN gives 0.
template <class T>
T saturate(double d) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // The largest value of T + 1, exactly representable as a power of two.
    constexpr double hiExclusive = std::numeric_limits<T>::is_signed
                                       ? -static_cast<double>(std::numeric_limits<T>::min())
                                       : 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    // For unsigned types the lower limit is 0, so negative reals give 0.
    if (d <= lo) return std::numeric_limits<T>::min();
    if (d >= hiExclusive) return std::numeric_limits<T>::max();
    // In range by now, so the cast just drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<T>(d);
}

std::size_t hashInteger(uint64_t bits) { return std::hash<uint64_t>()(bits); }

template <class T>
std::string shortest(T v) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same value of
    // type T.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Each use defines one factory that creates a number, runs the matching init and autoreleases it.
#define NUMBER_FACTORY(Name, Init, Type)                                                   \
    NSNumber* NSNumber::Name(Type v) {                                                     \
        return NSMakeAutoreleased<NSNumber>([&](NSNumber* n) { return n->Init(v); });      \
    }
NUMBER_FACTORY(numberWithBool, initWithBool, bool)
NUMBER_FACTORY(numberWithInt, initWithInt, int)
NUMBER_FACTORY(numberWithUnsignedInt, initWithUnsignedInt, unsigned)
NUMBER_FACTORY(numberWithLongLong, initWithLongLong, long long)
NUMBER_FACTORY(numberWithUnsignedLongLong, initWithUnsignedLongLong, unsigned long long)
NUMBER_FACTORY(numberWithFloat, initWithFloat, float)
NUMBER_FACTORY(numberWithDouble, initWithDouble, double)
#undef NUMBER_FACTORY

bool NSNumber::initWithBool(bool v) {
    kind_ = Kind::Boolean;
    // Sharing i_ with the integers makes true equal to the integer 1, with the same hash.
    i_ = v ? 1 : 0;
    return true;
}

bool NSNumber::initWithInt(int v) { return initWithLongLong(v); }

// An unsigned int always fits in a long long, so it becomes an ordinary Integer.
bool NSNumber::initWithUnsignedInt(unsigned v) { return initWithLongLong(v); }

bool NSNumber::initWithLongLong(long long v) {
    kind_ = Kind::Integer;
    i_ = v;
    return true;
}

bool NSNumber::initWithUnsignedLongLong(unsigned long long v) {
    // Values that fit a signed integer are kept as one, so that an unsigned and
    // a signed integer of the same value behave alike.
    if (v <= static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
        return initWithLongLong(static_cast<long long>(v));
    // Reached only from 2^63 up, so an UnsignedInteger is larger than any value held in i_.
    kind_ = Kind::UnsignedInteger;
    u_ = v;
    return true;
}

bool NSNumber::initWithFloat(float v) {
    kind_ = Kind::Float;
    // Widening to double is exact, so 0.5f equals the double 0.5, while 0.1f keeps its float
    // rounding and differs from the double 0.1.
    d_ = v;
    return true;
}

bool NSNumber::initWithDouble(double v) {
    kind_ = Kind::Double;
    d_ = v;
    return true;
}

bool NSNumber::boolValue() const {
    switch (kind_) {
        case Kind::Boolean:
        case Kind::Integer: return i_ != 0;
        case Kind::UnsignedInteger: return u_ != 0;
        case Kind::Float:
        // NaN is not equal to 0, so it counts as true; -0.0 counts as false.
        case Kind::Double: return d_ != 0;
    }
    return false;
}

long long NSNumber::longLongValue() const {
    switch (kind_) {
        case Kind::Boolean:
        case Kind::Integer: return i_;
        // These values are at least 2^63 and come out negative: 2^64 - 1 gives -1.
        case Kind::UnsignedInteger: return static_cast<long long>(u_);
        case Kind::Float:
        case Kind::Double: return saturate<long long>(d_);
    }
    return 0;
}

unsigned long long NSNumber::unsignedLongLongValue() const {
    switch (kind_) {
        case Kind::Boolean:
        // A negative integer wraps, so -1 gives 2^64 - 1, while the real -1.0 saturates to 0
        // below.
        case Kind::Integer: return static_cast<unsigned long long>(i_);
        case Kind::UnsignedInteger: return u_;
        case Kind::Float:
        case Kind::Double: return saturate<unsigned long long>(d_);
    }
    return 0;
}

int NSNumber::intValue() const {
    // Reals clamp and integers keep their low bits: 4294967297.0 gives 2147483647, the integer
    // 4294967297 gives 1.
    if (isReal()) return saturate<int>(d_);
    return static_cast<int>(longLongValue());
}

unsigned NSNumber::unsignedIntValue() const {
    if (isReal()) return saturate<unsigned>(d_);
    return static_cast<unsigned>(unsignedLongLongValue());
}

double NSNumber::doubleValue() const {
    switch (kind_) {
        case Kind::Boolean:
        // Integers beyond 2^53 may be rounded here, which is why compare does not use this method.
        case Kind::Integer: return static_cast<double>(i_);
        case Kind::UnsignedInteger: return static_cast<double>(u_);
        case Kind::Float:
        case Kind::Double: return d_;
    }
    return 0;
}

float NSNumber::floatValue() const { return static_cast<float>(doubleValue()); }

std::string NSNumber::stringValue() const {
    switch (kind_) {
        case Kind::Boolean: return i_ ? "1" : "0";
        case Kind::Integer: return std::to_string(i_);
        case Kind::UnsignedInteger: return std::to_string(u_);
        // Narrowing back to float gives "0.1" for 0.1f; printed as a double it would show the
        // extra digits of the widened value.
        case Kind::Float: return shortest(static_cast<float>(d_));
        case Kind::Double: return shortest(d_);
    }
    return {};
}

NSComparisonResult NSNumber::compare(const NSNumber* other) const {
    // Any number ranks after a missing one.
    if (!other) return NSOrderedDescending;
    int r = 0;
    bool aReal = isReal(), bReal = other->isReal();
    bool aNaN = aReal && std::isnan(d_), bNaN = bReal && std::isnan(other->d_);
    if (aNaN || bNaN) {
        // NaN ranks below other numbers and equal to another NaN, so sorting with this order stays
        // consistent.
        r = aNaN && bNaN ? 0 : aNaN ? -1 : 1;
    } else if (aReal && bReal) {
        r = d_ < other->d_ ? -1 : d_ > other->d_ ? 1 : 0;
    } else if (aReal) {
        // The helpers take the integer first, so the answer is negated when the real is on the
        // left: 2.5 against 2 gets -1 from the helper and ends as descending.
        r = other->kind_ == Kind::UnsignedInteger ? -compareUD(other->u_, d_) : -compareSD(other->i_, d_);
    } else if (bReal) {
        r = kind_ == Kind::UnsignedInteger ? compareUD(u_, other->d_) : compareSD(i_, other->d_);
    } else {
        bool aU = kind_ == Kind::UnsignedInteger, bU = other->kind_ == Kind::UnsignedInteger;
        if (aU && bU)
            r = u_ < other->u_ ? -1 : u_ > other->u_ ? 1 : 0;
        else if (aU)
            r = -compareSU(other->i_, u_);
        else if (bU)
            r = compareSU(i_, other->u_);
        else
            r = i_ < other->i_ ? -1 : i_ > other->i_ ? 1 : 0;
    }
    return r < 0 ? NSOrderedAscending : r > 0 ? NSOrderedDescending : NSOrderedSame;
}

bool NSNumber::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* n = NSCast<NSNumber>(other);
    // Equality ignores the kind, so the integer 3, 3.0f and 3.0 are equal.
    return n && compare(n) == NSOrderedSame;
}

std::size_t NSNumber::hash() const {
    // Equal values hash alike whatever their kind: a real with an integral value
    // in the range of the integers hashes as that integer.
    switch (kind_) {
        case Kind::Boolean:
        case Kind::Integer: return hashInteger(static_cast<uint64_t>(i_));
        case Kind::UnsignedInteger: return hashInteger(u_);
        case Kind::Float:
        case Kind::Double: {
            // NaNs with different bits compare as equal, so they must share one hash.
            if (std::isnan(d_)) return 0x7ff8;
            // Infinities equal their own floor but fail the range test, so they are not cast.
            if (d_ == std::floor(d_) && d_ >= -kTwo63 && d_ < kTwo64) {
                // Negative values pass through int64_t to get the bits an Integer would have: -3.0
                // hashes like -3. -0.0 is not below 0 and hashes like 0.
                return d_ < 0 ? hashInteger(static_cast<uint64_t>(static_cast<int64_t>(d_)))
                              : hashInteger(static_cast<uint64_t>(d_));
            }
            uint64_t bits;
            // No integer kind can equal what is left, so the bits of the double suffice; both real
            // kinds store one, so equal values agree.
            std::memcpy(&bits, &d_, sizeof bits);
            return hashInteger(bits);
        }
    }
    return 0;
}

// A copy is the same object with one more reference.
NSObject* NSNumber::copyWithZone(void*) const { return const_cast<NSNumber*>(this)->retain(); }
