#pragma once
// The markup of server texts: "<NAME>text</NAME>" or "<NAME=PARAM>text</NAME>"
// switches the look of the enclosed text (font, color, underline). The name
// is everything between "<" and the first "=" (or ">"), as written; the
// parameter everything between that "=" and ">". Tags nest; each is found
// and removed in turn, the first one first, the search then going on from
// the same place so that tags inside are found next. A tag without its
// closing token stays in the text and the search goes on after it; a "<"
// without a ">" after it ends the search. Unknown names keep their tokens.
//
// Indices count UTF-16 units. Texts built with OFMarkupText keep their
// plain-data characters out of the markup. Whatever the text, parsing
// takes time about proportional to its length: a closing token is only
// ever one written as such (never one formed by removing a tag from between
// its characters), and a tag name is at most kMaxTagNameLength units.
#include <string>

#include "Foundation/NSRange.h"
#include "OFMarkupText.h"

class OFMarkupAttribute;
class OFMarkupTagInfo;
class UIColor;
class UILabel;
class ZMutableAttributedString;

class OFMarkupLanguage {
public:
    static constexpr size_t kMaxTagNameLength = 256;

    // The text without its tags (autoreleased), with the label's look
    // (nullptr: no attributes) and the tags' looks over their texts.
    static ZMutableAttributedString* attributedStringByParsingMarkup(const std::string& text, UILabel* label);
    static ZMutableAttributedString* attributedStringByParsingMarkup(const OFMarkupText& text, UILabel* label);

    // The text without its known tags. With `outAltColor`, the colour of the
    // first "color" tag with a colour (nullptr when none), and with the
    // others where its text starts in the result and how long it was when
    // found; a "color" tag whose parameter is no colour sets these too, for a
    // later one to replace.
    static std::string removeMarkupFromText(const std::string& text, UIColor** outAltColor = nullptr,
                                            size_t* outAltColorStringStartIndex = nullptr,
                                            size_t* outAltColorStringLength = nullptr);
    static std::string removeMarkupFromText(const OFMarkupText& text, UIColor** outAltColor = nullptr,
                                            size_t* outAltColorStringStartIndex = nullptr,
                                            size_t* outAltColorStringLength = nullptr);

    // The first complete tag in the range (autoreleased), or nullptr.
    static OFMarkupTagInfo* findFirstMarkupTag(const std::string& text, NSRange range);
    static OFMarkupTagInfo* findFirstMarkupTag(const OFMarkupText& text, NSRange range);

    // "font", "color" or "underline"; nullptr for any other name.
    static const OFMarkupAttribute* markupAttributeNamed(const std::string& name);
};
