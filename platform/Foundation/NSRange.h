/*
 * Index ranges as plain values that include the start and exclude the end, with helpers over them.
 */
#pragma once
// A range of indices: a start and a length.
#include <cstddef>

struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(std::size_t location, std::size_t length) { return {location, length}; }
inline std::size_t NSMaxRange(NSRange r) { return r.location + r.length; }
inline bool NSLocationInRange(std::size_t location, NSRange r) {
    // Subtracting only after the first test cannot wrap, whereas location + length could overflow.
    return location >= r.location && location - r.location < r.length;
}
