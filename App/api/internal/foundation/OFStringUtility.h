#pragma once
// Percent-escaping of request parameter values.
#include <cstdint>
#include <string>

class OFStringUtility {
public:
    // Every byte of the UTF-8 text except letters, digits, '-' and '_' becomes
    // %XX (upper-case hexadecimal).
    static std::string convertToValidParameter(const std::string& text);
    // Every %XX escape becomes its byte. Malformed escapes stay as written; a
    // result that is not UTF-8 gives the text back unchanged.
    static std::string convertFromValidParameter(const std::string& text);
    // Whether the bytes are well-formed UTF-8.
    static bool isValidUtf8(const std::string& bytes);
};
