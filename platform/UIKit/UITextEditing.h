#pragma once
// UTF-8 helpers shared by the text field and the text view.
#include <cstddef>
#include <string>
#include <string_view>

#include "Foundation/NSRange.h"

// Whether the bytes are well-formed UTF-8 (no overlong forms or surrogates).
bool UITextIsValidUTF8(std::string_view text);
// Bytes of the last character as a reader sees it (an extended grapheme
// cluster: a letter with its accents, a flag, an emoji with its modifiers and
// joined parts); 0 for an empty text.
std::size_t UITextLastCharacterLength(std::string_view text);
// Bytes of the first character as a reader sees it; 0 for an empty text.
std::size_t UITextFirstCharacterLength(std::string_view text);
// Whether the range lies within the text and starts and ends on character boundaries.
bool UITextRangeIsValid(std::string_view text, NSRange range);
// Each line end ("\r\n", "\r" or "\n") turned into one blank.
std::string UITextOneLine(std::string_view text);
// Number of characters (code points).
std::size_t UITextCharacterCount(std::string_view text);
