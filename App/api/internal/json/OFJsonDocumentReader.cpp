/*
 * Reads a whole JSON text by recursive descent and reports what it finds straight to the coder,
 * which builds the graph. read() sets the cursor p_ and the limit end_ over the given bytes, and
 * readValue picks a reader by the first byte, with readObject and readArray calling it again for
 * what they hold. Each reader answers Done, Stopped when the text ends too early, or Fault, and
 * the last two unwind the recursion at once. A reader may look at *p_ only after skipSpace has
 * answered true. Strings with escapes share the buffer unescaped_, so a string must be handed on
 * before the next one is read.
 */
#include "OFJsonDocumentReader.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "OFJsonCoder.h"
#include "OFJsonParser.h"
#include "OFLogging.h"

namespace {

// What a byte inside a string asks of the reader: most ask nothing.
enum OFJsonDocumentByte : std::uint8_t {
    kDocumentPlain,
    kDocumentQuote,
    kDocumentBackslash,
    kDocumentControl,
    kDocumentLead2,  // the first byte of a two-byte UTF-8 sequence
    kDocumentLead3,
    kDocumentLead4,
    kDocumentBadByte,  // a continuation byte out of place, or no UTF-8 at all
};

// Sorts a byte by value alone, so the string loop needs one lookup per byte. 0xC3 is a two-byte
// lead, while 0xA9, a continuation byte, counts as bad when met first; continuation bytes in their
// place are checked by readString and not looked up here.
struct OFJsonDocumentByteTable {
    OFJsonDocumentByte kind[256];
    constexpr OFJsonDocumentByteTable() : kind() {
        for (int b = 0; b < 256; ++b) {
            OFJsonDocumentByte k = kDocumentPlain;
            if (b < 0x20) k = kDocumentControl;
            else if (b == '"') k = kDocumentQuote;
            else if (b == '\\') k = kDocumentBackslash;
            else if (b < 0x80) k = kDocumentPlain;
            else if (b >= 0xC0 && b <= 0xDF) k = kDocumentLead2;
            else if (b >= 0xE0 && b <= 0xEF) k = kDocumentLead3;
            else if (b >= 0xF0 && b <= 0xF7) k = kDocumentLead4;
            else k = kDocumentBadByte;
            kind[b] = k;
        }
    }
};
constexpr OFJsonDocumentByteTable kDocumentBytes;

// Form feed and vertical tab count as space here, beyond the four space characters of standard
// JSON. Entries not set in the loop stay false from the value initialization.
struct OFJsonDocumentSpaceTable {
    bool space[256];
    constexpr OFJsonDocumentSpaceTable() : space() {
        for (char c : {' ', '\n', '\t', '\r', '\f', '\v'}) space[static_cast<unsigned char>(c)] = true;
    }
};
constexpr OFJsonDocumentSpaceTable kDocumentSpaces;

// Whether any of the eight bytes ends a plain run inside a string: a quote, a
// backslash, a control character or a byte past ASCII.
bool documentWordNeedsLook(std::uint64_t w) {
    // Each test raises a byte's high bit on a match. A quote XORed with 0x22 gives 0, and 0 - 1
    // borrows to 0xFF; a control byte such as 0x1F minus 0x20 also gives 0xFF, while 0x20 gives 0.
    // A borrow can mark a neighbouring byte wrongly, but only above a real match, so the answer
    // for the word as a whole holds.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
    const std::uint64_t zeroQuote = (quote - ones) & ~quote;
    const std::uint64_t zeroBackslash = (backslash - ones) & ~backslash;
    const std::uint64_t control = (w - ones * 0x20) & ~w;
    // The & ~ terms drop bytes that already had their high bit set, so bytes past ASCII need this
    // separate test.
    return ((zeroQuote | zeroBackslash | control) & highs) != 0 || (w & highs) != 0;
}

// The cast wraps characters below '0' to large values, so one comparison covers both ends: '/'
// becomes 255 and ':' becomes 10.
bool isDocumentDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

int documentHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at p; -1 when they are not.
long documentHex4(const char* p) {
    long v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = documentHexValue(p[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Writes the shortest form for the code point. 0xE9 takes the second branch: 0xC0 | 3 and 0x80 |
// 0x29, the bytes C3 A9.
void appendDocumentUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Most gaps between tokens are empty or one space: those never leave here.
inline bool OFJsonDocumentReader::skipSpace() {
    if (p_ < end_ && *p_ == ' ') ++p_;
    // True means p_ stands on a byte that may be read, false that the text is used up.
    if (p_ < end_ && !kDocumentSpaces.space[static_cast<unsigned char>(*p_)] && *p_ != '/') return true;
    return skipSpaceAndComments();
}

// Keeps the pointer and not a copy, so the message must outlive the read; the callers pass
// literals. p_ is left alone and gives the logged position.
OFJsonDocumentReader::Outcome OFJsonDocumentReader::fault(const char* what) {
    error_ = what;
    return Outcome::Fault;
}

bool OFJsonDocumentReader::skipSpaceAndComments() {
    for (;;) {
        while (p_ < end_ && kDocumentSpaces.space[static_cast<unsigned char>(*p_)]) ++p_;
        if (p_ == end_ || *p_ != '/') return p_ != end_;
        // A comment, or a stray slash the caller finds no value in.
        if (end_ - p_ < 2) {
            // A single slash as the last byte is taken as the end of the text, not as a fault.
            p_ = end_;
            return false;
        }
        if (p_[1] == '/') {
            // A line comment without a newline runs to the end of the text.
            const void* nl = std::memchr(p_ + 2, '\n', std::size_t(end_ - p_ - 2));
            p_ = nl ? static_cast<const char*>(nl) + 1 : end_;
        } else if (p_[1] == '*') {
            const char* q = p_ + 2;
            while (q + 1 < end_ && !(q[0] == '*' && q[1] == '/')) ++q;
            if (q + 1 >= end_) {
                p_ = end_;
                return false;
            }
            p_ = q + 2;
        } else {
            return true;
        }
    }
}

// Expects p_ on the opening quote and moves it past the closing one only on Done, so a fault is
// logged at the string's start. Without escapes the result points into the input itself; otherwise
// it points into unescaped_ and holds until the next string with an escape.
OFJsonDocumentReader::Outcome OFJsonDocumentReader::readString(const char*& start, std::size_t& length) {
    const char* p = p_ + 1;
    // Start of the plain bytes not yet copied. They are appended in one piece at the next escape
    // or at the closing quote.
    const char* run = p;
    bool escaped = false;
    for (;;) {
        // Eight bytes at a time while none of them needs a look.
        for (std::uint64_t w; end_ - p >= 8; p += 8) {
            // Copying avoids an unaligned read, since p can stand at any address.
            std::memcpy(&w, p, 8);
            if (documentWordNeedsLook(w)) break;
        }
        while (p < end_ && kDocumentBytes.kind[static_cast<unsigned char>(*p)] == kDocumentPlain) ++p;
        if (p == end_) return Outcome::Stopped;
        int follow = 0;
        switch (kDocumentBytes.kind[static_cast<unsigned char>(*p)]) {
        case kDocumentQuote:
            if (escaped) {
                unescaped_.append(run, std::size_t(p - run));
                start = unescaped_.data();
                length = unescaped_.size();
            } else {
                start = run;
                length = std::size_t(p - run);
            }
            p_ = p + 1;
            return Outcome::Done;
        case kDocumentBackslash: {
            // The buffer is cleared at the first escape only, as later ones add to the same
            // string.
            if (!escaped) {
                unescaped_.clear();
                escaped = true;
            }
            unescaped_.append(run, std::size_t(p - run));
            if (end_ - p < 2) return Outcome::Stopped;
            const char e = p[1];
            p += 2;
            switch (e) {
            case '"': unescaped_ += '"'; break;
            case '\\': unescaped_ += '\\'; break;
            case '/': unescaped_ += '/'; break;
            case 'b': unescaped_ += '\b'; break;
            case 'f': unescaped_ += '\f'; break;
            case 'n': unescaped_ += '\n'; break;
            case 'r': unescaped_ += '\r'; break;
            case 't': unescaped_ += '\t'; break;
            case 'u': {
                if (end_ - p < 4) return Outcome::Stopped;
                long cp = documentHex4(p);
                if (cp < 0) return fault("a \\u escape needs four hex digits");
                p += 4;
                if ((cp & 0xFC00) == 0xD800) {
                    // The high half of a pair takes the low ten bits of the
                    // escape after it, whatever that escape is, as the
                    // incremental parser does (a graph must not depend on
                    // which of the two read the text); alone it is no character.
                    const long low = end_ - p >= 6 && p[0] == '\\' && p[1] == 'u' ? documentHex4(p + 2) : -1;
                    if (low >= 0) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low & 0x3FF);
                        p += 6;
                    } else {
                        unescaped_ += '?';
                        // Leaves the switch with p just after the first escape, so what follows is
                        // read on its own terms.
                        break;
                    }
                }
                appendDocumentUtf8(unescaped_, static_cast<unsigned long>(cp));
                break;
            }
            default: return fault("an unknown escape inside a string");
            }
            // The next plain run begins after the escape, or its raw characters would be copied
            // too.
            run = p;
            continue;
        }
        case kDocumentControl: return fault("a control character inside a string");
        case kDocumentLead2: follow = 1; break;
        case kDocumentLead3: follow = 2; break;
        case kDocumentLead4: follow = 3; break;
        default: return fault("a string that is not UTF-8");
        }
        // The lead byte and its followers must all lie before end_. A two-byte lead as the last
        // byte stops here, before p[1] is read.
        if (end_ - p <= follow) return Outcome::Stopped;
        for (int i = 1; i <= follow; ++i) {
            if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return fault("a string that is not UTF-8");
        }
        // The sequence stays part of the current run and is copied unchanged.
        p += follow + 1;
    }
}

// Text holding just 12 delivers nothing, since more digits might have followed; 12 and a space
// delivers "12".
OFJsonDocumentReader::Outcome OFJsonDocumentReader::readNumber() {
    const char* p = p_;
    if (*p == '-' && ++p == end_) return Outcome::Stopped;
    // A leading zero ends the integer part. In 012 the value is "0", and the caller then faults on
    // the 1.
    if (*p == '0') {
        ++p;
    } else if (isDocumentDigit(*p)) {
        while (p < end_ && isDocumentDigit(*p)) ++p;
    } else {
        return fault("a number needs a digit");
    }
    // A number is complete once something follows it.
    if (p == end_) return Outcome::Stopped;
    if (*p == '.') {
        if (++p == end_) return Outcome::Stopped;
        if (!isDocumentDigit(*p)) return fault("a number needs a digit after its point");
        while (p < end_ && isDocumentDigit(*p)) ++p;
        if (p == end_) return Outcome::Stopped;
    }
    if (*p == 'e' || *p == 'E') {
        if (++p == end_) return Outcome::Stopped;
        if ((*p == '+' || *p == '-') && ++p == end_) return Outcome::Stopped;
        if (!isDocumentDigit(*p)) return fault("a number needs a digit in its exponent");
        while (p < end_ && isDocumentDigit(*p)) ++p;
        if (p == end_) return Outcome::Stopped;
    }
    OFJsonParser* parser = coder_.parser();
    // p_ still marks the number's first byte here, so it moves only afterwards. The qualified name
    // makes this a direct call, which passes by overrides in subclasses of the coder.
    coder_.OFJsonCoder::jsonParserDidEncounterOwnedValue(parser, parser->stringValue(p_, std::size_t(p - p_)));
    p_ = p;
    return Outcome::Done;
}

OFJsonDocumentReader::Outcome OFJsonDocumentReader::readLiteral() {
    static constexpr std::string_view kTrue = "true", kFalse = "false", kNull = "null";
    const std::string_view word = *p_ == 't' ? kTrue : *p_ == 'f' ? kFalse : kNull;
    // Compares only what is left of the text: "tru" at the end is Stopped, "trx" is a fault.
    const std::size_t have = std::min(word.size(), std::size_t(end_ - p_));
    if (std::memcmp(p_, word.data(), have) != 0) return fault("an unknown word");
    if (have < word.size()) return Outcome::Stopped;
    p_ += word.size();
    OFJsonParser* parser = coder_.parser();
    if (word == kNull)
        coder_.OFJsonCoder::jsonParserDidEncounterNull(parser);
    else
        coder_.OFJsonCoder::jsonParserDidEncounterOwnedValue(parser, Ref<NSObject>(parser->booleanValue(word == kTrue)));
    return Outcome::Done;
}

OFJsonDocumentReader::Outcome OFJsonDocumentReader::readValue(int depth) {
    OFJsonParser* parser = coder_.parser();
    switch (*p_) {
    // depth counts the containers already open, starting at 0, so at most kOFJsonMaxDepth nest and
    // the recursion is bounded.
    case '{': return depth == kOFJsonMaxDepth ? fault("nesting too deep") : readObject(depth + 1);
    case '[': return depth == kOFJsonMaxDepth ? fault("nesting too deep") : readArray(depth + 1);
    case '"': {
        const char* text = nullptr;
        std::size_t length = 0;
        const Outcome outcome = readString(text, length);
        if (outcome == Outcome::Done)
            coder_.OFJsonCoder::jsonParserDidEncounterOwnedValue(parser, parser->stringValue(text, length));
        return outcome;
    }
    case 't':
    case 'f':
    case 'n': return readLiteral();
    default: return *p_ == '-' || isDocumentDigit(*p_) ? readNumber() : fault("no value where one was due");
    }
}

OFJsonDocumentReader::Outcome OFJsonDocumentReader::readObject(int depth) {
    OFJsonParser* parser = coder_.parser();
    ++p_;
    // The coder must open its container before keys and values arrive. An early return below sends
    // no matching end, which leaves that container open in the coder.
    coder_.OFJsonCoder::jsonParserDidStartObject(parser);
    if (!skipSpace()) return Outcome::Stopped;
    if (*p_ != '}') {
        for (;;) {
            if (*p_ != '"') return fault("a key must be a string");
            const char* key = nullptr;
            std::size_t length = 0;
            if (const Outcome o = readString(key, length); o != Outcome::Done) return o;
            // Must come before the value is read: the key may lie in unescaped_, which an escaped
            // string in the value would overwrite.
            coder_.OFJsonCoder::jsonParserDidEncounterKeyText(parser, std::string_view(key, length));
            if (!skipSpace()) return Outcome::Stopped;
            if (*p_ != ':') return fault("a key needs a colon after it");
            ++p_;
            if (!skipSpace()) return Outcome::Stopped;
            if (const Outcome o = readValue(depth); o != Outcome::Done) return o;
            if (!skipSpace()) return Outcome::Stopped;
            if (*p_ == '}') break;
            if (*p_ != ',') return fault("an object's member needs a comma or a closing brace after it");
            ++p_;
            // The loop now demands a quote, so the trailing comma in {"a":1,} is a fault.
            if (!skipSpace()) return Outcome::Stopped;
        }
    }
    ++p_;
    coder_.OFJsonCoder::jsonParserDidEndObject(parser);
    return Outcome::Done;
}

OFJsonDocumentReader::Outcome OFJsonDocumentReader::readArray(int depth) {
    OFJsonParser* parser = coder_.parser();
    ++p_;
    coder_.OFJsonCoder::jsonParserDidStartArray(parser);
    if (!skipSpace()) return Outcome::Stopped;
    // An empty array is settled here. After a comma readValue must find a value, so [1,] is a
    // fault.
    if (*p_ != ']') {
        for (;;) {
            if (const Outcome o = readValue(depth); o != Outcome::Done) return o;
            if (!skipSpace()) return Outcome::Stopped;
            if (*p_ == ']') break;
            if (*p_ != ',') return fault("an array's element needs a comma or a closing bracket after it");
            ++p_;
            if (!skipSpace()) return Outcome::Stopped;
        }
    }
    ++p_;
    coder_.OFJsonCoder::jsonParserDidEndArray(parser);
    return Outcome::Done;
}

bool OFJsonDocumentReader::read(const char* bytes, std::size_t length) {
    begin_ = p_ = bytes;
    end_ = bytes + length;
    error_ = nullptr;
    // The text ending inside a value leaves it unsaid; it is no fault.
    Outcome outcome = skipSpace() ? readValue(0) : Outcome::Done;
    // Trailing space and comments are allowed; a further byte is a fault, though the coder has the
    // value by then.
    if (outcome == Outcome::Done && skipSpace()) outcome = fault("more after the value");
    if (outcome != Outcome::Fault) return true;
    // For {"a" 1} the position is byte 5, where the colon was due.
    if (OFLogging::shouldLog(kOFLogRankDiagnostic))
        NSLog("Could not parse JSON data: %s, at byte %zu", error_, std::size_t(p_ - begin_));
    return false;
}
