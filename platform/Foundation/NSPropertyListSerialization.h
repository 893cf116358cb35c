#pragma once
// Property lists: trees of NSDictionary, NSArray, NSString, NSNumber
// (booleans, integers, reals), NSDate and NSData.
//
// Reading accepts XML property lists (format 1.0) and binary ones
// ("bplist00"). Input is untrusted: a malformed, hostile or merely unexpected
// document gives nullptr and an error text, never a crash, a hang or unbounded
// memory. Nesting is limited to NSPropertyListMaxDepth levels; XML documents
// that declare entities are refused; a binary list whose values, counted with
// repetition and with the bytes of their strings and data, exceed 32 times its
// size plus 1 MiB is refused, so shared objects cannot multiply into an
// unbounded tree.
//
// Writing produces the XML form, keys in each dictionary's order. Dates are
// written to the second (the fraction is dropped, rounding down). Text that
// XML 1.0 cannot carry (invalid UTF-8, control characters other than tab,
// line feed and carriage return, U+FFFE/U+FFFF) makes writing fail rather than
// produce a file that cannot be read back; a carriage return is written as
// "&#13;" so that it survives.
#include <cstddef>
#include <string>

class NSObject;
class NSData;

enum NSPropertyListMutabilityOptions {
    NSPropertyListImmutable = 0,
    // Every dictionary and array is mutable (NSMutableDictionary, NSMutableArray).
    NSPropertyListMutableContainers = 1,
};

constexpr unsigned NSPropertyListMaxDepth = 512;

class NSPropertyListSerialization {
public:
    // The root object (autoreleased), or nullptr with `error` (when given) set.
    static NSObject* propertyListWithData(const void* bytes, std::size_t length, std::string* error,
                                          NSPropertyListMutabilityOptions options = NSPropertyListImmutable);
    static NSObject* propertyListWithData(const NSData* data, std::string* error,
                                          NSPropertyListMutabilityOptions options = NSPropertyListImmutable);
    // Reads a whole file; nullptr when it cannot be read or parsed.
    static NSObject* propertyListWithContentsOfFile(const std::string& path, std::string* error,
                                                    NSPropertyListMutabilityOptions options = NSPropertyListImmutable);

    // The XML form (autoreleased), or nullptr with `error` set when the graph
    // holds an object that is not a property-list value, text XML cannot
    // carry, a date outside the years 1 to 9999, or nests deeper than
    // NSPropertyListMaxDepth (which also catches a collection containing itself).
    static NSData* dataWithPropertyList(const NSObject* root, std::string* error);
    // Whether dataWithPropertyList would succeed.
    static bool propertyListIsValid(const NSObject* root, std::string* error = nullptr);
    // Writes the XML form to a file; false when it cannot be made or written.
    static bool writePropertyListToFile(const NSObject* root, const std::string& path, bool atomically,
                                        std::string* error = nullptr);
};
