#pragma once
// Strings as the feed model's debugging descriptions quote them.
#include <string>

struct NSString_FeedParserExtensions {
    // Tab, line feed, carriage return, double quote and backslash escaped
    // with a backslash; everything else as it is.
    static std::string fpEscapedString(const std::string& text);
};
