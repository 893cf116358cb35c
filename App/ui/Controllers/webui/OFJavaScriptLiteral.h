#pragma once
// Text made into a JavaScript string literal for script the web screens
// evaluate: quotes, backslashes, line ends and "</" are escaped, so that a
// value from a page, a server or a cookie is always data and never code.
#include <string>

class OFJavaScriptLiteral {
public:
    // With the quotes around it ('...' or "...").
    static std::string quoted(const std::string& text, char quote = '\'');
};
