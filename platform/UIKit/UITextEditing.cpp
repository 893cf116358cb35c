/*
 * Byte-level helpers for UTF-8 text: a validity check, the size of the first or last visible
 * character, a range check, line-end folding and a code point count. The two size functions share
 * one ICU iterator per thread, point it at the caller's bytes for a single call and detach it
 * before they return; when ICU gives no answer they count lead and continuation bytes instead.
 * Offsets and lengths are bytes, while UITextCharacterCount returns code points, so the two must
 * not be mixed.
 */
#include "UIKit/UITextEditing.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the last code point.
std::size_t lastCodePointLength(std::string_view s) {
    if (s.empty()) return 0;
    // Backs up over at most three continuation bytes, as no code point is longer than four: for
    // the bytes 61 C3 A9, i goes from 2 to 1 and the result is 2.
    size_t i = s.size() - 1;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])) && s.size() - i < 4) --i;
    return s.size() - i;
}

struct BreakIteratorClose {
    void operator()(UBreakIterator* b) const { ubrk_close(b); }
};

// One character-boundary iterator per thread, opened on first use (its
// rules are loaded once; each Backspace only points it at the text).
UBreakIterator* characterBreaks() {
    // A failed open is kept too: the thread then holds a null iterator for good, and both callers
    // must test for it.
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* b = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            if (b) ubrk_close(b);
            b = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(b);
    }();
    return breaks.get();
}
}  // namespace

bool UITextIsValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // The last continuation byte sits at i + n, so a sequence cut off by the end of the text
        // fails here, before it is read.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if (!isContinuation(d)) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest value that needs this many bytes. C0 80 decodes to 0, which is below 0x80,
        // so it is refused as overlong.
        const unsigned minimum = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::size_t UITextLastCharacterLength(std::string_view s) {
    if (s.empty()) return 0;
    UBreakIterator* breaks = characterBreaks();
    if (!breaks) return lastCodePointLength(s);
    // The iterator reads the UTF-8 in place, so its offsets are byte offsets;
    // going back from the end it only reads the last character's neighbourhood.
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    utext_openUTF8(&text, s.data(), static_cast<int64_t>(s.size()), &status);
    ubrk_setUText(breaks, &text, &status);
    std::size_t length = 0;
    if (U_SUCCESS(status)) {
        const int32_t end = ubrk_last(breaks);
        const int32_t start = ubrk_previous(breaks);
        if (start != UBRK_DONE && start < end) length = static_cast<std::size_t>(end - start);
    }
    // Leave the iterator pointing at no caller's bytes.
    UErrorCode reset = U_ZERO_ERROR;
    ubrk_setText(breaks, nullptr, 0, &reset);
    utext_close(&text);
    // An ICU error or a missing boundary leaves length at 0. The fallback then gives at least one
    // byte, so callers that step or erase by this length make progress on a non-empty text.
    return length > 0 && length <= s.size() ? length : lastCodePointLength(s);
}

std::size_t UITextFirstCharacterLength(std::string_view s) {
    if (s.empty()) return 0;
    UBreakIterator* breaks = characterBreaks();
    std::size_t length = 0;
    if (breaks) {
        UErrorCode status = U_ZERO_ERROR;
        UText text = UTEXT_INITIALIZER;
        utext_openUTF8(&text, s.data(), static_cast<int64_t>(s.size()), &status);
        ubrk_setUText(breaks, &text, &status);
        if (U_SUCCESS(status)) {
            // The first boundary after offset 0 is where the first character ends, so the offset
            // is also its length.
            const int32_t next = ubrk_following(breaks, 0);
            if (next != UBRK_DONE && next > 0) length = static_cast<std::size_t>(next);
        }
        UErrorCode reset = U_ZERO_ERROR;
        ubrk_setText(breaks, nullptr, 0, &reset);
        utext_close(&text);
    }
    if (length > 0 && length <= s.size()) return length;
    size_t n = 1;
    while (n < s.size() && isContinuation(static_cast<unsigned char>(s[n]))) ++n;
    return n;
}

bool UITextRangeIsValid(std::string_view s, NSRange r) {
    // The length is compared with what remains after location, because adding the two first could
    // wrap around for a huge length.
    if (r.location > s.size() || r.length > s.size() - r.location) return false;
    // A boundary here is one of code points, not of visible characters: a range may part a letter
    // from the combining accent that follows it.
    auto boundary = [&](size_t at) { return at == s.size() || !isContinuation(static_cast<unsigned char>(s[at])); };
    return boundary(r.location) && boundary(r.location + r.length);
}

std::string UITextOneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += ' ';
        } else if (s[i] == '\n') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::size_t UITextCharacterCount(std::string_view s) {
    size_t n = 0;
    // Each code point has exactly one byte that is not a continuation byte. An "e" followed by a
    // combining accent therefore counts as 2.
    for (char c : s) n += !isContinuation(static_cast<unsigned char>(c));
    return n;
}
