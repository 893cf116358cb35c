/*
 * Replaces placeholders in template texts with values from nested dictionaries, and reads colours,
 * images, rectangles and sizes from the same kind of data. The plain and the markup versions share
 * one scanner, scan, and differ only in where they send the pieces; attributed text is edited in
 * place by a loop of its own. Lookups go through valueForKeyPath, and a value that is missing or
 * of the wrong type ends in a null, a default or a false, not in an error.
 */
#include "OFGameFeedTemplate.h"

#include <cstdlib>

#include "ZMutableAttributedString.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "NSString+VuzoVedev.h"
#include "OFLogging.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

namespace {

// Null covers both a missing value and one that is not a string; the two are logged alike.
const NSString* stringAt(const NSDictionary* data, std::string_view keyPath) {
    const NSString* value = dynamic_cast<const NSString*>(OFGameFeedTemplate::valueForKeyPath(data, keyPath));
    if (!value) OFLog(kOFLogRankDiagnostic, "GameFeedItem: did not find data for configuration string %s", std::string(keyPath));
    return value;
}

// One pass from the left: literal stretches go to `literal`, the string
// values of placeholders to `value` (escaped for square ones when asked).
template <class Literal, class Value>
void scan(std::string_view t, const NSDictionary* data, bool ignoreSquare, bool escape, Literal&& literal,
          Value&& value) {
    // While close is 0, s is the start of the literal being read; inside a placeholder it is the
    // position of the opening brace. In "a{b}c" the literal "a" goes out at i = 1, the key "b" is
    // cut out at i = 3, and s = 4 leaves "c" for the end.
    std::size_t s = 0;
    char close = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (!close) {
            if (c == '{' || (c == '[' && !ignoreSquare)) {
                if (i > s) literal(t.substr(s, i - s));
                close = c == '{' ? '}' : ']';
                s = i;
            }
            continue;
        }
        // Until the matching brace comes, other braces belong to the key: "{a[b}" looks up "a[b".
        if (c != close) continue;
        std::string_view key = t.substr(s + 1, i - s - 1);
        if (const NSString* v = stringAt(data, key))
            value(close == ']' && escape ? OFGameFeedTemplate::stringWithPercentEscapes(v->string()) : v->string());
        close = 0;
        s = i + 1;
    }
    // For an unclosed placeholder s still points at its opening brace, so the brace goes out with
    // the rest.
    if (s < t.size()) literal(t.substr(s));
}

}  // namespace

// Takes one component per turn: for "a.b" it looks up "a", goes on only if that is a dictionary,
// and returns what "b" holds there. A failed cast gives null, which the next turn returns.
NSObject* OFGameFeedTemplate::valueForKeyPath(const NSDictionary* data, std::string_view keyPath) {
    const NSDictionary* current = data;
    for (;;) {
        if (!current) return nullptr;
        std::size_t dot = keyPath.find('.');
        NSObject* value = current->objectForKey(keyPath.substr(0, dot));
        if (dot == std::string_view::npos) return value;
        current = dynamic_cast<const NSDictionary*>(value);
        keyPath.remove_prefix(dot + 1);
    }
}

std::string OFGameFeedTemplate::interpolate(std::string_view text, const NSDictionary* data, bool ignoringSquareBraces,
                                            bool escapeSquareBraceContents) {
    std::string out;
    out.reserve(text.size());
    auto append = [&](std::string_view piece) { out.append(piece); };
    scan(text, data, ignoringSquareBraces, escapeSquareBraceContents, append, append);
    return out;
}

OFMarkupText OFGameFeedTemplate::interpolateMarkup(std::string_view text, const NSDictionary* data,
                                                   bool ignoringSquareBraces, bool escapeSquareBraceContents) {
    OFMarkupText out;
    scan(
        text, data, ignoringSquareBraces, escapeSquareBraceContents,
        [&](std::string_view piece) { out.appendMarkup(piece); },
        [&](std::string_view piece) { out.appendPlainText(piece); });
    return out;
}

// Positions count UTF-16 units throughout. The search goes on behind each inserted value, so
// brackets inside a value are not filled in again.
void OFGameFeedTemplate::interpolateAttributedString(ZMutableAttributedString* text, const NSDictionary* data) {
    if (!text) return;
    std::size_t p = 0;
    for (;;) {
        // Fetched anew each turn, since the replacement below changes the text.
        const std::u16string& units = text->units();
        std::size_t open = units.find(u'[', p);
        if (open == std::u16string::npos) return;
        std::size_t close = units.find(u']', open + 1);
        if (close == std::u16string::npos) {
            OFLog(kOFLogRankDiagnostic, "Couldn't match closing brace: %s", text->string());
            p = open + 1;
            continue;
        }
        std::string key = NSStr::fromUTF16(std::u16string_view(units).substr(open + 1, close - open - 1));
        const NSString* value = stringAt(data, key);
        if (!value) {
            p = close + 1;
            continue;
        }
        // The value takes the look of the placeholder it replaces (a plain
        // replacement would carry no attributes at all).
        NSDictionary* look = text->attributesAtIndex(open, nullptr);
        Ref<ZAttributedString> styled = Ref<ZAttributedString>::adopt(
            NSMake<ZAttributedString>([&](ZAttributedString* a) { return a->initWithString(value->string(), look); }));
        // The range takes in both brackets: with "[" at 4 and "]" at 8 it is 5 units long.
        text->replaceCharactersInRange(NSMakeRange(open, close + 1 - open), styled);
        // The length is measured in UTF-16 because a character outside the basic plane takes two
        // units there and four bytes in the UTF-8 string.
        p = open + NSStr::toUTF16(value->string()).size();
    }
}

std::string OFGameFeedTemplate::stringWithPercentEscapes(std::string_view text) {
    // What URL escaping leaves as it stands, less "&" and "=".
    return NSStr::percentEncode(text, "-_.!~*'();/?:@+$,");
}

UIColor* OFGameFeedTemplate::interpolateColor(std::string_view keyPath, const NSDictionary* data, UIColor* defaultColor) {
    const NSString* value = dynamic_cast<const NSString*>(valueForKeyPath(data, keyPath));
    // The default stands in for a missing value as well as for a string that can't be read as a
    // colour.
    if (!value) return defaultColor;
    std::optional<OFColorComponents> c = OFStringToColor(value->string());
    return c ? UIColor::colorWithRed(c->red, c->green, c->blue, c->alpha) : defaultColor;
}

UIImage* OFGameFeedTemplate::interpolateImage(std::string_view keyPath, const NSDictionary* data) {
    return dynamic_cast<UIImage*>(valueForKeyPath(data, keyPath));
}

namespace {

// Checks the count before it writes, so on false the output is untouched. A string is read up to
// its first character that is not part of the number: "12px" gives 12, and "px" gives 0.
bool readNumbers(const NSDictionary* d, std::string_view key, unsigned count, float* out) {
    const NSArray* a = d ? d->arrayForKey(key) : nullptr;
    if (!a || a->count() != count) return false;
    for (unsigned i = 0; i < count; ++i) {
        const NSString* s = dynamic_cast<const NSString*>(a->objectAtIndex(i));
        out[i] = s ? std::strtof(s->string().c_str(), nullptr) : 0.0f;
    }
    return true;
}

}  // namespace

bool OFGameFeedTemplate::makeRectFromDictionary(const NSDictionary* d, std::string_view key, CGRect* rect) {
    float v[4];
    // The caller's rectangle is written only on success, so a default put there beforehand
    // survives a failure.
    if (!readNumbers(d, key, 4, v)) return false;
    *rect = CGRectMake(v[0], v[1], v[2], v[3]);
    return true;
}

bool OFGameFeedTemplate::makeSizeFromDictionary(const NSDictionary* d, std::string_view key, CGSize* size) {
    float v[2];
    if (!readNumbers(d, key, 2, v)) return false;
    *size = CGSize{v[0], v[1]};
    return true;
}

std::optional<std::string> OFGameFeedTemplate::pathInsideFolder(const std::string& folder, std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is seen: for "a/" the second turn starts at
    // 2, the size, finds an empty component and refuses the name.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    std::string path = folder;
    // An empty folder gets no slash, which would turn the relative name into an absolute path.
    if (!path.empty() && path.back() != '/') path += '/';
    path.append(name);
    return path;
}
