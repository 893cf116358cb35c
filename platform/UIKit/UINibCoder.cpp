/*
 * Turns the values of one property dictionary into numbers, geometry, colours, fonts, images and
 * flags while keeping a record of what went wrong. The typed readers go through typed(), which
 * goes through take(), so a key is marked as read before its kind or form is judged. A reader
 * never stops at a bad value: it calls fail() and answers its fallback or nullptr, and decoding
 * goes on. The record is complete only once the object has finished reading, because problems()
 * also reports the keys that were not asked for by then.
 */
#include "UIKit/UINibCoder.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(UINibCoder, NSCoder)

namespace {
// Reads one number at `p`, skipping blanks; false unless finite and in range.
bool readNumber(const char*& p, float* out) {
    while (*p == ' ') ++p;
    // The first character is checked because strtod would also take words such as "inf" and "nan",
    // and would skip tabs and newlines. A signed "-inf" passes here and is stopped by the finite
    // test below.
    if (!*p || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.')) return false;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // The range is tested on the double, before narrowing to float, and `p` and `out` stay as they
    // were on failure.
    if (end == p || !std::isfinite(v) || std::fabs(v) > UINibCoder::kMaxCoordinate) return false;
    *out = static_cast<float>(v);
    p = end;
    while (*p == ' ') ++p;
    return true;
}

// Steps over blanks and then exactly one `c`. On a mismatch `p` rests on the offending character,
// so callers chain these calls with || and give up at the first false.
bool expect(const char*& p, char c) {
    while (*p == ' ') ++p;
    if (*p != c) return false;
    ++p;
    return true;
}
}  // namespace

UINibCoder* UINibCoder::coderWithProperties(NSDictionary* properties, NSBundle* bundle) {
    return NSMakeAutoreleased<UINibCoder>([&](UINibCoder* c) {
        // A null dictionary becomes an empty one, so the readers can use properties_ without a
        // check and simply find no keys.
        c->properties_ = properties ? properties : NSDictionary::dictionary();
        c->bundle_ = bundle;
        return c->init();
    });
}

// Notes the key as read only when it has a value. Every read has to pass through here, or
// problems() would report the key as unknown to its class.
NSObject* UINibCoder::take(const std::string& key) {
    NSObject* v = properties_->objectForKey(key);
    if (v) read_.insert(key);
    return v;
}

NSObject* UINibCoder::decodeObjectForKey(const std::string& key) { return take(key); }

// Asking whether a key exists does not mark it as read; a class that only asks still gets a
// problem for that key.
bool UINibCoder::containsValueForKey(const std::string& key) const { return properties_->containsKey(key); }

// Answers nullptr both for a missing key and for a value of the wrong kind, but only the second
// notes a problem. Callers can therefore return their fallback on nullptr without noting anything
// themselves. `kind` completes the message, as in "is not a number".
template <class T>
T* UINibCoder::typed(const std::string& key, const char* kind) {
    NSObject* v = take(key);
    if (!v) return nullptr;
    auto* t = NSCast<T>(v);
    if (!t) fail("property \"" + key + "\" is not " + kind);
    return t;
}

std::string UINibCoder::string(const std::string& key, const std::string& fallback) {
    auto* s = typed<NSString>(key, "a string");
    return s ? s->string() : fallback;
}

float UINibCoder::number(const std::string& key, float fallback) {
    auto* n = typed<NSNumber>(key, "a number");
    if (!n) return fallback;
    const double v = n->doubleValue();
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
        fail("property \"" + key + "\" is out of range");
        return fallback;
    }
    return static_cast<float>(v);
}

int UINibCoder::integer(const std::string& key, int fallback) {
    auto* n = typed<NSNumber>(key, "a number");
    if (!n) return fallback;
    const long long v = n->longLongValue();
    // A fraction such as 2.5 is refused rather than cut to 2. The limits of one thousand million
    // either way fit a 32-bit int, so the cast below loses nothing.
    if (!n->isInteger() || v < -1000000000LL || v > 1000000000LL) {
        fail("property \"" + key + "\" is not a whole number in range");
        return fallback;
    }
    return static_cast<int>(v);
}

bool UINibCoder::flag(const std::string& key, bool fallback) {
    auto* n = typed<NSNumber>(key, "a boolean");
    if (!n) return fallback;
    // A plain number is also an NSNumber and passes typed(), so 1 or 0 written in place of a
    // boolean has to be refused here.
    if (!n->isBoolean()) {
        fail("property \"" + key + "\" is not a boolean");
        return fallback;
    }
    return n->boolValue();
}

// Blanks are allowed round each part: " { 10, 20 } " gives 10 and 20. On failure `a` may already
// have been written, so callers should use the results only after true.
bool UINibCoder::parsePair(const std::string& text, float* a, float* b) {
    const char* p = text.c_str();
    if (!expect(p, '{') || !readNumber(p, a) || !expect(p, ',') || !readNumber(p, b) || !expect(p, '}')) return false;
    while (*p == ' ') ++p;
    // Anything left after the closing brace spoils the text, so "{10,20}x" is refused.
    return *p == 0;
}

// "{{10,20},{300,40}}" gives origin 10,20 and size 300,40. The parts are read into a local
// rectangle, so `out` is untouched unless the whole text is good.
bool UINibCoder::parseRect(const std::string& text, CGRect* out) {
    const char* p = text.c_str();
    CGRect r;
    if (!expect(p, '{') || !expect(p, '{') || !readNumber(p, &r.origin.x) || !expect(p, ',') ||
        !readNumber(p, &r.origin.y) || !expect(p, '}') || !expect(p, ',') || !expect(p, '{') ||
        !readNumber(p, &r.size.width) || !expect(p, ',') || !readNumber(p, &r.size.height) || !expect(p, '}') ||
        !expect(p, '}'))
        return false;
    while (*p == ' ') ++p;
    // Negative origins are allowed but negative sizes are not; zero sizes pass.
    if (*p || r.size.width < 0 || r.size.height < 0) return false;
    *out = r;
    return true;
}

// Wants "#" and exactly eight hex digits in either case, two for each channel. "#FF8000CC" gives
// 1, 0.502, 0 and 0.8: the last pair is 12 * 16 + 12 = 204, and 204 / 255 = 0.8.
bool UINibCoder::parseColor(const std::string& text, float rgba[4]) {
    if (text.size() != 9 || text[0] != '#') return false;
    for (int i = 0; i < 4; ++i) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[static_cast<size_t>(1 + 2 * i + k)];
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
            v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
        }
        rgba[i] = static_cast<float>(v) / 255.0f;
    }
    return true;
}

CGRect UINibCoder::rect(const std::string& key, CGRect fallback) {
    auto* s = typed<NSString>(key, "a rectangle");
    if (!s) return fallback;
    CGRect r;
    if (!parseRect(s->string(), &r)) {
        fail("property \"" + key + "\" is not a rectangle {{x,y},{w,h}} within " + std::to_string(int(kMaxCoordinate)) +
             " points: \"" + s->string() + "\"");
        return fallback;
    }
    return r;
}

CGSize UINibCoder::size(const std::string& key, CGSize fallback) {
    auto* s = typed<NSString>(key, "a size");
    if (!s) return fallback;
    CGSize r;
    if (!parsePair(s->string(), &r.width, &r.height)) {
        fail("property \"" + key + "\" is not a size {w,h}: \"" + s->string() + "\"");
        return fallback;
    }
    return r;
}

CGPoint UINibCoder::point(const std::string& key, CGPoint fallback) {
    auto* s = typed<NSString>(key, "a point");
    if (!s) return fallback;
    CGPoint r;
    if (!parsePair(s->string(), &r.x, &r.y)) {
        fail("property \"" + key + "\" is not a point {x,y}: \"" + s->string() + "\"");
        return fallback;
    }
    return r;
}

UIColor* UINibCoder::color(const std::string& key) {
    auto* s = typed<NSString>(key, "a colour");
    if (!s) return nullptr;
    float c[4];
    if (!parseColor(s->string(), c)) {
        fail("property \"" + key + "\" is not a colour #RRGGBBAA: \"" + s->string() + "\"");
        return nullptr;
    }
    return UIColor::colorWithRed(c[0], c[1], c[2], c[3]);
}

// Splits at the last space, so a font name may itself contain spaces: "Helvetica-Bold 13" gives
// the name "Helvetica-Bold" and 13 points. A text with a trailing space has nothing after the
// split and is refused.
UIFont* UINibCoder::font(const std::string& key) {
    auto* s = typed<NSString>(key, "a font");
    if (!s) return nullptr;
    const std::string& text = s->string();
    const size_t space = text.rfind(' ');
    float points = 0;
    const char* p = space == std::string::npos ? "" : text.c_str() + space + 1;
    const std::string name = space == std::string::npos ? std::string() : text.substr(0, space);
    // The size must be above 0 and at most 500 with nothing after it. An empty name covers both a
    // text without a space and one whose only space comes first.
    if (name.empty() || !readNumber(p, &points) || *p || points <= 0 || points > 500) {
        fail("property \"" + key + "\" is not a font \"NAME SIZE\": \"" + text + "\"");
        return nullptr;
    }
    UIFont* font = nullptr;
    if (name == "system") font = UIFont::systemFontOfSize(points);
    else if (name == "bold") font = UIFont::boldSystemFontOfSize(points);
    else if (name == "italic") font = UIFont::italicSystemFontOfSize(points);
    else font = UIFont::fontWithName(name, points);
    if (!font) fail("property \"" + key + "\" names a font that is not there: \"" + text + "\"");
    return font;
}

// An empty name counts as no image and notes no problem, unlike a name with a path in it.
UIImage* UINibCoder::image(const std::string& key) {
    auto* s = typed<NSString>(key, "an image name");
    if (!s) return nullptr;
    const std::string& name = s->string();
    if (name.empty()) return nullptr;
    // A name, not a path: the file stays inside the bundle.
    if (name.find('/') != std::string::npos || name[0] == '.' || name.find('\0') != std::string::npos) {
        fail("property \"" + key + "\" is not an image name: \"" + name + "\"");
        return nullptr;
    }
    // A missing picture leaves the view without it, as on the phone.
    return UIImage::imageNamed(name, bundle_.get());
}

// Names are compared exactly, including case, and an unknown one notes a problem instead of
// passing silently as the fallback.
int UINibCoder::enumeration(const std::string& key, Names names, int fallback) {
    auto* s = typed<NSString>(key, "a name");
    if (!s) return fallback;
    for (const auto& [name, value] : names)
        if (s->string() == name) return value;
    fail("property \"" + key + "\" has no value named \"" + s->string() + "\"");
    return fallback;
}

// Ors together the values of the names between the bars: names worth 1 and 4, joined by a bar,
// give 5. One unknown name drops the whole mask for the fallback, not just that part.
unsigned UINibCoder::mask(const std::string& key, Names names, unsigned fallback) {
    auto* s = typed<NSString>(key, "names joined by |");
    if (!s) return fallback;
    unsigned m = 0;
    const std::string& text = s->string();
    size_t start = 0;
    // The test is <= so that an empty text still makes one pass and a trailing bar yields a last,
    // empty part.
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        const std::string part = text.substr(start, bar - start);
        bool found = false;
        for (const auto& [name, value] : names)
            if (part == name) {
                m |= static_cast<unsigned>(value);
                found = true;
            }
        // An empty part is accepted only when the whole text is empty, which gives 0; "a|" and
        // "a||b" are refused.
        if (!found && !(part.empty() && text.empty())) {
            fail("property \"" + key + "\" has no flag named \"" + part + "\"");
            return fallback;
        }
        start = bar + 1;
    }
    return m;
}

void UINibCoder::fail(const std::string& problem) { problems_.push_back(problem); }

// Works on a copy, so the unread keys are worked out afresh on each call and are not added to
// problems_. Called before the class has read its properties, it would report keys that are about
// to be read.
std::vector<std::string> UINibCoder::problems() const {
    std::vector<std::string> out = problems_;
    for (const std::string& key : properties_->allKeys())
        if (!read_.count(key)) out.push_back("property \"" + key + "\" is not one its class reads");
    return out;
}
