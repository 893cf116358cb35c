#pragma once
// Text that must be one JSON value and nothing else, written back compactly
// as yajl writes it: numbers keep their digits, strings are escaped anew
// ("/" as "\/"), comments and blanks go. What a page stores to read back
// later as a value of script passes through here, so that it is always data.
#include <string>

class OFJsonValueText {
public:
    // False when the text is not exactly one JSON value (nothing before or
    // after it, no comments, UTF-8 strings, nesting within yajl's bound).
    static bool compact(const std::string& text, std::string* json);
};
