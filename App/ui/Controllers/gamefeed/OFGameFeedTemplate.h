#pragma once
// The feed's templates: texts, colours, images and addresses of a feed item
// pull values out of the item's data by key path. "{a.b}" inserts the string
// found at a.b as it stands, "[a.b]" inserts it percent-escaped (for URLs).
// There is no escape character and braces do not nest; an unclosed
// placeholder is copied with its opening brace; a value that is not a string
// inserts nothing. The data comes from the server, so a value put into
// markup is plain text there (interpolateMarkup): it never opens a tag.
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/CGGeometry.h"
#include "OFMarkupText.h"

class NSDictionary;
class NSObject;
class UIColor;
class UIImage;
class ZMutableAttributedString;

class OFGameFeedTemplate {
public:
    // The value at a dotted key path through nested dictionaries; nullptr
    // when a step is missing or not a dictionary.
    static NSObject* valueForKeyPath(const NSDictionary* data, std::string_view keyPath);

    static std::string interpolate(std::string_view text, const NSDictionary* data, bool ignoringSquareBraces = false,
                                   bool escapeSquareBraceContents = true);
    // The same, as markup whose inserted values are plain data.
    static OFMarkupText interpolateMarkup(std::string_view text, const NSDictionary* data,
                                          bool ignoringSquareBraces = false, bool escapeSquareBraceContents = true);
    // Fills the "[key]" placeholders of parsed text with their string values
    // (not escaped), each taking the look of the text it replaces.
    static void interpolateAttributedString(ZMutableAttributedString* text, const NSDictionary* data);

    // UTF-8 percent escapes as URL escaping makes them, with "&" and "="
    // escaped too.
    static std::string stringWithPercentEscapes(std::string_view text);

    // The colour written at the key path ("#RRGGBB[AA]"), else the default.
    static UIColor* interpolateColor(std::string_view keyPath, const NSDictionary* data, UIColor* defaultColor);
    // The image at the key path, else nullptr.
    static UIImage* interpolateImage(std::string_view keyPath, const NSDictionary* data);

    // An array of exactly 4 (rect) or 2 (size) entries under the key, each a
    // string read as a number (other entries count as 0); false otherwise.
    static bool makeRectFromDictionary(const NSDictionary* d, std::string_view key, CGRect* rect);
    static bool makeSizeFromDictionary(const NSDictionary* d, std::string_view key, CGSize* size);

    // A file name the server gives for something inside the bundle or the
    // cache: relative, without "..", empty components or backslashes. The
    // joined path, or nullopt when the name is refused.
    static std::optional<std::string> pathInsideFolder(const std::string& folder, std::string_view name);
};
