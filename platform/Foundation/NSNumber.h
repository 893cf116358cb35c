#pragma once
// A boxed number. It remembers whether it was made from a boolean, an integer
// (signed or unsigned) or a real (float or double), because the property-list
// writer writes each kind differently. Comparison and equality are numeric and
// exact across kinds: 1, 1.0 and true are equal; 2^53 + 1 as an integer is not
// equal to the double 2^53.
#include <cstdint>
#include <string>

#include "Foundation/NSComparisonResult.h"
#include "Foundation/NSObject.h"

class NSNumber : public NSObject {
    NS_CLASS(NSNumber, NSObject)

    enum class Kind { Boolean, Integer, UnsignedInteger, Float, Double };

    // Autoreleased.
    static NSNumber* numberWithBool(bool v);
    static NSNumber* numberWithInt(int v);
    static NSNumber* numberWithUnsignedInt(unsigned v);
    static NSNumber* numberWithLongLong(long long v);
    static NSNumber* numberWithUnsignedLongLong(unsigned long long v);
    static NSNumber* numberWithFloat(float v);
    static NSNumber* numberWithDouble(double v);

    // Plain init gives the integer 0.
    bool initWithBool(bool v);
    bool initWithInt(int v);
    bool initWithUnsignedInt(unsigned v);
    bool initWithLongLong(long long v);
    bool initWithUnsignedLongLong(unsigned long long v);
    bool initWithFloat(float v);
    bool initWithDouble(double v);

    Kind kind() const { return kind_; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }
    bool isInteger() const { return kind_ == Kind::Integer || kind_ == Kind::UnsignedInteger; }
    bool isReal() const { return kind_ == Kind::Float || kind_ == Kind::Double; }

    // Conversions. Integers narrow by truncation as C casts do; reals convert
    // toward zero and saturate at the limits of the target (NaN gives 0), as
    // the phone's processor does, instead of being undefined.
    bool boolValue() const;
    int intValue() const;
    unsigned unsignedIntValue() const;
    long long longLongValue() const;
    unsigned long long unsignedLongLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    // Booleans as "1"/"0"; integers in decimal; reals in the shortest form
    // that reads back to the same float or double.
    std::string stringValue() const;

    // Numeric order; NaN is equal to NaN and ordered before every other value.
    NSComparisonResult compare(const NSNumber* other) const;
    bool isEqualToNumber(const NSNumber* other) const { return other && compare(other) == NSOrderedSame; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override { return stringValue(); }
    NSObject* copyWithZone(void*) const override;

private:
    Kind kind_ = Kind::Integer;
    int64_t i_ = 0;   // Boolean, Integer
    uint64_t u_ = 0;  // UnsignedInteger
    double d_ = 0;    // Float (widened exactly), Double
};
