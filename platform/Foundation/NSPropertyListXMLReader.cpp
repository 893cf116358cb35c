// Reading XML property lists over expat.
#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListInternal.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"

namespace ns_plist {

namespace {

// The elements a document may contain. A new one also needs an entry in lookupKind and kindName
// and a case in XMLPlistReader::end(), and in holdsText if it carries text.
enum class Kind { Plist, Dict, Array, Key, String, Integer, Real, Date, Data, True, False };

// The match is exact and case-sensitive, as XML names are. `kind` is written only when the answer
// is true.
bool lookupKind(const char* name, Kind& kind) {
    static const struct {
        const char* name;
        Kind kind;
    } table[] = {
        {"plist", Kind::Plist}, {"dict", Kind::Dict},       {"array", Kind::Array}, {"key", Kind::Key},
        {"string", Kind::String}, {"integer", Kind::Integer}, {"real", Kind::Real}, {"date", Kind::Date},
        {"data", Kind::Data},   {"true", Kind::True},       {"false", Kind::False},
    };
    for (const auto& e : table) {
        if (std::strcmp(e.name, name) == 0) {
            kind = e.kind;
            return true;
        }
    }
    return false;
}

// The four white-space characters of XML, whatever the locale, which std::isspace would not
// guarantee.
bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isXMLSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isXMLSpace(s.back())) s.remove_suffix(1);
    // The result is a view into the caller's bytes and lives no longer than they do.
    return s;
}

// Empty text counts as all space.
bool allSpace(std::string_view s) {
    return std::all_of(s.begin(), s.end(), isXMLSpace);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal 64-bit integers, negative ones too: "-9223372036854775808" up to
// "18446744073709551615". An optional sign, then digits only.
Ref<NSObject> parseInteger(std::string_view text) {
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return nullptr;
    uint64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c)) return nullptr;
        unsigned d = static_cast<unsigned>(c - '0');
        // Tests magnitude * 10 + d against the maximum without overflowing. At 1844674407370955161
        // a next digit of 5 passes, since (max - 5) / 10 is that same number, while 6 lowers the
        // quotient to 1844674407370955160 and is refused.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) return nullptr;
        magnitude = magnitude * 10 + d;
    }
    auto* n = new NSNumber();
    if (negative) {
        // 2^63 itself is let through, because it is the magnitude of the smallest long long.
        if (magnitude > uint64_t(1) << 63) {
            n->release();
            return nullptr;
        }
        // The negation is done unsigned, where it wraps instead of overflowing: 0 - 2^63 is 2^63
        // again, which converts to -9223372036854775808. "-0" simply gives 0.
        n->initWithLongLong(static_cast<long long>(0 - magnitude));
    } else {
        n->initWithUnsignedLongLong(magnitude);
    }
    return Ref<NSObject>::adopt(n);
}

// Only `a` is lowered, so `b` must be given in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Reals: an optional sign, digits with an optional fraction and exponent, or
// "nan", "inf", "infinity" (any case, with a sign). Values beyond the range of
// a double become an infinity or zero, as the C library's reading does.
Ref<NSObject> parseReal(std::string_view text) {
    text = trim(text);
    std::string_view body = text;
    bool negative = false;
    // from_chars takes a leading minus but no plus, so the sign is removed here and applied at the
    // very end, to the named values too.
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    double value;
    if (equalsIgnoringCase(body, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (equalsIgnoringCase(body, "inf") || equalsIgnoringCase(body, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else {
        // Check the grammar first: from_chars alone would accept a prefix.
        std::size_t i = 0, intDigits = 0, fracDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++intDigits;
        if (i < body.size() && body[i] == '.') {
            ++i;
            while (i < body.size() && isDigit(body[i])) ++i, ++fracDigits;
        }
        // One side of the point may be empty, so "5." and ".5" pass while "." and an empty text
        // are refused here.
        if (intDigits + fracDigits == 0) return nullptr;
        long long exponent = 0;
        if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
            ++i;
            bool expNegative = false;
            if (i < body.size() && (body[i] == '+' || body[i] == '-')) expNegative = body[i++] == '-';
            std::size_t expDigits = 0;
            while (i < body.size() && isDigit(body[i])) {
                // The exponent stops growing once it reaches 1000000000, so a long run of digits
                // cannot overflow it. The largest value it can take is 9999999999, far outside the
                // range of a double. The remaining digits are still consumed, so the grammar check
                // is complete.
                if (exponent < 1000000000) exponent = exponent * 10 + (body[i] - '0');
                ++i, ++expDigits;
            }
            if (!expDigits) return nullptr;
            if (expNegative) exponent = -exponent;
        }
        // Anything left over makes the text invalid, such as the "x" in "1.5x".
        if (i != body.size()) return nullptr;
        auto r = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
        // from_chars reports overflow and underflow with the same code and leaves `value` unset,
        // so it has to be chosen here.
        if (r.ec == std::errc::result_out_of_range) {
            // Overflow or underflow, told apart by the decimal magnitude of the
            // first significant digit: the value is about 0.d x 10^(exponent + intDigits - k).
            std::string digits;
            for (char c : body.substr(0, intDigits + (fracDigits ? fracDigits + 1 : 0)))
                if (isDigit(c)) digits += c;
            // k counts the leading zeros. "25e400" has two integer digits and k = 0, so the
            // magnitude is 402 and the value becomes infinity. "0.001e-400" gives the digits
            // "0001" and k = 3, so the magnitude is -400 + 1 - 3 = -402 and the value becomes
            // zero.
            std::size_t k = digits.find_first_not_of('0');
            long long magnitude = k == std::string::npos ? 0
                                  : exponent + static_cast<long long>(intDigits) - static_cast<long long>(k);
            value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
            return nullptr;
        }
    }
    // Coming last, this also covers "-inf" and turns an underflow such as "-1e-400" into negative
    // zero.
    if (negative) value = -value;
    auto* n = new NSNumber();
    n->initWithDouble(value);
    return Ref<NSObject>::adopt(n);
}

// Reads two characters without a bounds check, so the caller must know that at + 1 lies inside the
// text. `out` is written only on success.
bool twoDigits(std::string_view s, std::size_t at, int& out) {
    if (!isDigit(s[at]) || !isDigit(s[at + 1])) return false;
    out = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

// "YYYY-MM-DDTHH:MM:SSZ", UTC, years 0001 to 9999.
Ref<NSObject> parseDate(std::string_view text) {
    text = trim(text);
    // The length is tested first, which keeps all the fixed positions here and below inside the
    // text.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return nullptr;
    int y1, y2;
    NSDateFields f{};
    if (!twoDigits(text, 0, y1) || !twoDigits(text, 2, y2) || !twoDigits(text, 5, f.month) ||
        !twoDigits(text, 8, f.day) || !twoDigits(text, 11, f.hour) || !twoDigits(text, 14, f.minute) ||
        !twoDigits(text, 17, f.second))
        return nullptr;
    // The year is read as two pairs: "2024" gives 20 and 24, then 20 * 100 + 24.
    f.year = y1 * 100 + y2;
    // The month is checked before NSDaysInMonth is called, so that function sees only 1 to 12. A
    // leap second, written as 60, is refused.
    if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > NSDaysInMonth(f.year, f.month) ||
        f.hour > 23 || f.minute > 59 || f.second > 59)
        return nullptr;
    auto* d = new NSDate();
    d->initWithTimeIntervalSinceReferenceDate(static_cast<double>(NSDateSecondsFromFields(f)));
    return Ref<NSObject>::adopt(d);
}

// The reverse of lookupKind, used for error messages.
const char* kindName(Kind k) {
    switch (k) {
        case Kind::Plist: return "plist";
        case Kind::Dict: return "dict";
        case Kind::Array: return "array";
        case Kind::Key: return "key";
        case Kind::String: return "string";
        case Kind::Integer: return "integer";
        case Kind::Real: return "real";
        case Kind::Date: return "date";
        case Kind::Data: return "data";
        case Kind::True: return "true";
        case Kind::False: return "false";
    }
    return "?";
}

// The kinds whose character data is collected. Inside the others only white space may stand.
bool holdsText(Kind k) {
    return k == Kind::Key || k == Kind::String || k == Kind::Integer || k == Kind::Real || k == Kind::Date ||
           k == Kind::Data;
}

// One open element with what has been gathered for it so far. `kind` decides which of the members
// are used; end() moves their content into the finished value.
struct Frame {
    Kind kind;
    std::string text;                                             // scalars
    std::vector<Ref<NSObject>> items;                             // array, plist
    std::vector<std::pair<std::string, Ref<NSObject>>> entries;  // dict
    std::string key;
    // Kept apart from `key` because an empty <key></key> is a valid key, so an empty string cannot
    // mean that none was read.
    bool haveKey = false;
};

// Builds the graph from expat's callbacks on an explicit stack: start() checks an element and
// pushes its frame, text() fills the frame, end() pops it and passes the value to the parent or to
// result_. The first error stays in error_ and turns later callbacks into no-ops. Use a reader for
// one document only, since run() does not reset stack_, result_ or error_.
class XMLPlistReader {
public:
    XMLPlistReader(bool mutableContainers) : mutable_(mutableContainers) {}

    Ref<NSObject> run(const uint8_t* bytes, std::size_t length, std::string& error) {
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) {
            error = "cannot create the XML parser";
            return nullptr;
        }
        // Expat calls plain functions; this pointer is how the static handlers get back to the
        // object.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &XMLPlistReader::onStart, &XMLPlistReader::onEnd);
        XML_SetCharacterDataHandler(parser_, &XMLPlistReader::onText);
        // Failing at the declaration means no declared entity is ever expanded, so nested entities
        // cannot blow up the text. The predefined ones such as &amp; and numeric references need
        // no declaration and still work.
        XML_SetEntityDeclHandler(parser_, &XMLPlistReader::onEntityDecl);
        // When the DOCTYPE names an external DTD, which is never read, expat reports an unknown
        // reference such as &foo; here instead of failing. Without the handler it would silently
        // drop out of the text.
        XML_SetSkippedEntityHandler(parser_, &XMLPlistReader::onSkippedEntity);
        // Never read the DTD or anything else outside the document.
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);

        // XML_Parse takes its length as an int, so larger input has to be fed in pieces; 1 MiB
        // fits easily.
        const std::size_t chunk = 1 << 20;
        std::size_t pos = 0;
        bool ok = true;
        // The body runs at least once, so empty input also reaches expat with `last` set and gets
        // its error. `last` makes expat check that the document is complete.
        do {
            std::size_t n = std::min(chunk, length - pos);
            bool last = pos + n == length;
            if (XML_Parse(parser_, reinterpret_cast<const char*>(bytes) + pos, static_cast<int>(n), last) !=
                XML_STATUS_OK) {
                ok = false;
                break;
            }
            pos += n;
        } while (pos < length);
        // After fail() XML_Parse reports an error too, and its general message must not replace
        // the reason already stored. The line number has to be fetched before the parser is freed.
        if (!ok && error_.empty()) {
            error_ = NSFormat("XML error at line %lu: %s", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_)),
                              XML_ErrorString(XML_GetErrorCode(parser_)));
        }
        XML_ParserFree(parser_);
        parser_ = nullptr;
        if (ok && error_.empty() && !result_) error_ = "the document holds no property-list value";
        if (!error_.empty()) {
            error = error_;
            return nullptr;
        }
        return result_;
    }

private:
    // Keeps the first reason only. Expat may still deliver a few callbacks after XML_StopParser,
    // which is why start(), text() and end() test error_ themselves.
    void fail(const std::string& why) {
        if (!error_.empty()) return;
        error_ = NSFormat("line %lu: %s", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser_)), why);
        XML_StopParser(parser_, XML_FALSE);
    }

    // Attributes are ignored, so the version given on <plist> has no effect.
    static void onStart(void* self, const XML_Char* name, const XML_Char**) {
        static_cast<XMLPlistReader*>(self)->start(name);
    }
    // The name is not needed: expat has already matched the end tag with its start tag, and the
    // frame knows its kind.
    static void onEnd(void* self, const XML_Char*) { static_cast<XMLPlistReader*>(self)->end(); }
    static void onText(void* self, const XML_Char* s, int len) {
        static_cast<XMLPlistReader*>(self)->text(std::string_view(s, static_cast<std::size_t>(len)));
    }
    static void onEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                             const XML_Char*, const XML_Char*) {
        static_cast<XMLPlistReader*>(self)->fail("entity declarations are not allowed");
    }
    static void onSkippedEntity(void* self, const XML_Char* name, int) {
        static_cast<XMLPlistReader*>(self)->fail(NSFormat("undefined entity &%s;", name));
    }

    // Every rule on which element may stand where is enforced here, before the frame is pushed,
    // and end() relies on that.
    void start(const char* name) {
        if (!error_.empty()) return;
        Kind kind;
        if (!lookupKind(name, kind)) return fail(NSFormat("unknown element <%s>", name));
        // The <plist> wrapper does not count as a level.
        unsigned depth = static_cast<unsigned>(stack_.size()) - (!stack_.empty() && stack_[0].kind == Kind::Plist);
        // `depth` counts the elements already open. Inside <plist> and 511 arrays it is 511 and
        // one more element passes; inside 512 arrays even a scalar is refused. The writer draws
        // the line at the same level.
        if (depth >= NSPropertyListMaxDepth) return fail("property list nested too deeply");
        if (stack_.empty()) {
            // The <plist> wrapper is optional: any other value element may be the root as well.
            if (kind == Kind::Key) return fail("<key> outside a dictionary");
        } else {
            Frame& parent = stack_.back();
            if (kind == Kind::Plist) return fail("<plist> inside another element");
            switch (parent.kind) {
                case Kind::Plist:
                    if (kind == Kind::Key) return fail("<key> outside a dictionary");
                    if (!parent.items.empty()) return fail("more than one value in <plist>");
                    break;
                case Kind::Array:
                    if (kind == Kind::Key) return fail("<key> outside a dictionary");
                    break;
                case Kind::Dict:
                    // Keys and values must alternate, and haveKey tells which of the two is due.
                    if (kind == Kind::Key && parent.haveKey)
                        return fail(NSFormat("<key>%s</key> has no value", parent.key));
                    if (kind != Kind::Key && !parent.haveKey)
                        return fail(NSFormat("<%s> in a dictionary without a <key>", kindName(kind)));
                    break;
                default:
                    // Scalars, <true> and <false> among them, cannot contain elements.
                    return fail(NSFormat("<%s> inside <%s>", kindName(kind), kindName(parent.kind)));
            }
        }
        stack_.push_back(Frame{kind, {}, {}, {}, {}, false});
    }

    // Expat may deliver one run of text in several pieces, so they are appended and parsed only in
    // end().
    void text(std::string_view s) {
        if (!error_.empty() || stack_.empty()) return;
        Frame& top = stack_.back();
        if (holdsText(top.kind))
            top.text.append(s);
        else if (!allSpace(s))
            fail(NSFormat("text inside <%s>", kindName(top.kind)));
    }

    void end() {
        if (!error_.empty() || stack_.empty()) return;
        // Moved out and popped first, so that stack_.back() is the parent from here on.
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        Ref<NSObject> value;
        switch (f.kind) {
            case Kind::Key:
                // start() admits a <key> only directly inside a dictionary.
                stack_.back().key = std::move(f.text);
                stack_.back().haveKey = true;
                return;
            case Kind::String: {
                auto* s = new NSString();
                s->initWithString(f.text);
                value = Ref<NSObject>::adopt(s);
                break;
            }
            case Kind::Integer:
                value = parseInteger(f.text);
                if (!value) return fail(NSFormat("<integer> holds \"%s\", not an integer", f.text));
                break;
            case Kind::Real:
                value = parseReal(f.text);
                if (!value) return fail(NSFormat("<real> holds \"%s\", not a number", f.text));
                break;
            case Kind::Date:
                value = parseDate(f.text);
                if (!value) return fail(NSFormat("<date> holds \"%s\", not a date", f.text));
                break;
            case Kind::Data: {
                auto* d = new NSData();
                // Adopted before decoding, so the early return on bad Base64 releases the object.
                value = Ref<NSObject>::adopt(d);
                if (!d->initWithBase64EncodedString(f.text)) return fail("<data> holds malformed Base64");
                break;
            }
            case Kind::True:
            case Kind::False: {
                auto* n = new NSNumber();
                n->initWithBool(f.kind == Kind::True);
                value = Ref<NSObject>::adopt(n);
                break;
            }
            case Kind::Array: {
                NSArray* a = mutable_ ? new NSMutableArray() : new NSArray();
                value = Ref<NSObject>::adopt(a);
                a->initWithVector(std::move(f.items));
                break;
            }
            case Kind::Dict: {
                // start() notices a missing value only when another <key> follows; a key left over
                // at the end of the dictionary is caught here.
                if (f.haveKey) return fail(NSFormat("<key>%s</key> has no value", f.key));
                NSDictionary* d = mutable_ ? new NSMutableDictionary() : new NSDictionary();
                value = Ref<NSObject>::adopt(d);
                // Repeated keys are not looked for here; the entries are passed on in document
                // order.
                d->initWithEntryVector(std::move(f.entries));
                break;
            }
            case Kind::Plist:
                if (f.items.empty()) return fail("<plist> holds no value");
                // The wrapper disappears: its single value takes its place and, as <plist> can
                // only be the root, ends up in result_.
                value = std::move(f.items.front());
                break;
        }
        if (stack_.empty()) {
            result_ = std::move(value);
            return;
        }
        Frame& parent = stack_.back();
        if (parent.kind == Kind::Dict) {
            parent.entries.emplace_back(std::move(parent.key), std::move(value));
            // A moved-from string has unspecified content, so it is cleared to a known state
            // before the next key.
            parent.key.clear();
            parent.haveKey = false;
        } else {
            // The parent is an array or <plist> here, since start() admits no element into a
            // scalar.
            parent.items.push_back(std::move(value));
        }
    }

    bool mutable_;
    XML_Parser parser_ = nullptr;
    std::vector<Frame> stack_;
    Ref<NSObject> result_;
    std::string error_;
};

}  // namespace

Ref<NSObject> readXML(const uint8_t* bytes, std::size_t length, bool mutableContainers, std::string& error) {
    XMLPlistReader reader(mutableContainers);
    return reader.run(bytes, length, error);
}

}  // namespace ns_plist
