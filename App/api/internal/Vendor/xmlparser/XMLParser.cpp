/*
 * Parses XML pulled from an input callback and reports it through the handlers set on XMLParser.
 * parse() settles the encoding, reads the declaration and runs mainLoop, which alternates between
 * text and one piece of markup until the input ends. The readers look at bytes through peek,
 * ensure and lookingAt, which refill the XMLInputStream on demand, and move in.pos. They answer
 * false after an error; fail() keeps the first one in the parser, and the false travels up to
 * parse(). Open elements form a stack, and namespace bindings are cut back when their element
 * closes.
 */
#include "XMLParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "XMLInputStream.h"

namespace {

// These two belong to the prefixes xmlns and xml by definition, so openElement hands them out
// without a lookup in bindings.
const char kXmlnsURI[] = "http://www.w3.org/2000/xmlns/";
const char kXmlURI[] = "http://www.w3.org/XML/1998/namespace";

// Indexed by error code, so the order must follow the XMLERR values. Entries 10 and 24 take two
// strings and entry 2 an integer; fail() treats those three apart, and a format with other
// arguments would need its own case there.
const char* const kErrorFormats[25] = {
    "",
    "Out of memory",
    "Fatal error (code: %d)",
    "Invalid token",
    "Invalid name",
    "End tag '%s' was not expected here",
    "Reference to undefined entity '%s'",
    "Whitespace not allowed here",
    "Whitespace required",
    "Tag '%s' was not closed",
    "Expected '%s', found '%s'",
    "Expected '%s'",
    "Only one top level element is allowed",
    "Invalid at the top level of the document",
    "Undefined namespace prefix '%s'",
    "Duplicate attribute '%s'",
    "Encoding error",
    "Unsupported encoding '%s'",
    "Invalid %s declaration",
    "Invalid value for attribute '%s'",
    "Parsing aborted",
    "Illegal character",
    "Recursive reference in entity '%s'",
    "I/O error",
    "Switch from encoding '%s' to '%s' is not supported",
};

inline bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Name characters of ASCII: 1 may start a name, 2 may only follow.
struct AsciiNameTable {
    // 0 marks a character that ends a name. The colon counts as a name start, so readName returns
    // "a:b" whole and splitQName divides it later. The index must be below 0x80.
    uint8_t cls[128] = {};
    AsciiNameTable() {
        for (int c = 'a'; c <= 'z'; ++c) cls[c] = 1;
        for (int c = 'A'; c <= 'Z'; ++c) cls[c] = 1;
        cls[int('_')] = cls[int(':')] = 1;
        for (int c = '0'; c <= '9'; ++c) cls[c] = 2;
        cls[int('-')] = cls[int('.')] = 2;
    }
};
const AsciiNameTable kAsciiNames;

// Leaves ASCII out, because readName looks up codes below 0x80 in kAsciiNames.
bool isNameStartCodePoint(uint32_t c) {
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCodePoint(uint32_t c) {
    return isNameStartCodePoint(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// readReference relies on this to turn away what a numeric reference must not produce: zero,
// surrogates such as 0xD800, 0xFFFE, 0xFFFF and its overflow value 0x110000.
bool isXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Does no range check of its own; readReference calls it after isXmlChar. U+20AC takes the third
// branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, which is E2 82 AC.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

bool parserEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The first '<', '&' or ']' in d[i, len), or len.
inline std::size_t findTextStop(const char* d, std::size_t i, std::size_t len) {
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), br = _mm_set1_epi8(']');
    // i must not exceed len, as the unsigned difference would wrap. The load may be unaligned but
    // stays within len, so a rest of fewer than 16 bytes is left to the plain loop below.
    while (len - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                         _mm_cmpeq_epi8(v, br));
        const unsigned mask = unsigned(_mm_movemask_epi8(hit));
        // Bit k of the mask belongs to byte i + k, so the lowest set bit is the first hit: mask
        // 0b1000 gives i + 3.
        if (mask) return i + unsigned(__builtin_ctz(mask));
        i += 16;
    }
#endif
    while (i < len && d[i] != '<' && d[i] != '&' && d[i] != ']') ++i;
    return i;
}

// The character a predefined entity stands for, 0 for another name.
inline char predefinedEntity(std::string_view name) {
    switch (name.size()) {
    case 2:
        if (name[1] != 't') return 0;
        return name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : 0;
    case 3:
        return name == "amp" ? '&' : 0;
    case 4:
        return name == "apos" ? '\'' : name == "quot" ? '"' : 0;
    default:
        return 0;
    }
}

}  // namespace

// Working state of one parser. text, scratch and arena are separate because their uses overlap:
// readReference clears scratch while its caller is adding to text or arena, so its output must not
// be scratch. Text, attributes and comments reach the handlers as pointers into these buffers,
// which later reading overwrites, so a handler must copy what it wants to keep.
struct XMLParserState {
    // Member types rather than file-local ones: the header names this struct,
    // so its fields must not depend on an unnamed namespace.
    struct Binding {
        std::string prefix;  // "" for the default namespace
        std::string uri;     // "" removes the default namespace
    };

    // An element whose end tag is still awaited. localOffset is an offset, not a pointer, because
    // the stack may move its strings when it grows.
    struct OpenElement {
        std::string qName;
        std::size_t localOffset = 0;
        // Points into a string of bindings or at kXmlURI; null means no namespace.
        const char* uri = nullptr;
        // Size of bindings before this element added its own; closeElement cuts back to it.
        std::size_t bindingMark = 0;
    };

    // Offsets into arena rather than pointers, as arena may be reallocated while later attributes
    // are read. For a="1" b="2" arena holds a, 1, b, 2, each followed by a zero byte, and the
    // spans are {0, 1, 2, 1} and {4, 1, 6, 1}.
    struct AttributeSpan {
        std::size_t name, nameLength, value, valueLength;
    };

    explicit XMLParserState(XMLParser* owner) : p(owner) {}

    XMLParser* p;
    XMLInputStream in;
    std::vector<OpenElement> stack;
    // A deque because adding and removing at the end leaves the other entries in place: open
    // elements and attributes keep c_str() pointers into them, and in a vector short strings would
    // move with their objects.
    std::deque<Binding> bindings;
    std::string text;
    std::string scratch;
    std::string arena;
    std::vector<AttributeSpan> spans;
    std::vector<XMLAttribute> attributes;
    std::unordered_set<std::string_view> seenNames;
    // Outlives the parse for XMLParser_DocumentElement; the next parse clears it.
    std::string documentElement;
    bool hasDocumentElement = false;
    bool sawDoctype = false;

    // --- errors --------------------------------------------------------------
    bool fail(int code, const char* a = "", const char* b = "") {
        // The first error wins: later calls change nothing and do not run errorHandler again. The
        // answer is false in either case, so readers can return it directly.
        if (p->errorCode) return false;
        p->errorCode = code;
        char* s = p->errorString;
        std::size_t n = sizeof(p->errorString);
        switch (code) {
        case XMLERR_FATAL:
            std::snprintf(s, n, kErrorFormats[2], std::atoi(a));
            break;
        case XMLERR_EXPECTED_FOUND:
            std::snprintf(s, n, kErrorFormats[10], a, b);
            break;
        case XMLERR_ENCODING_SWITCH:
            std::snprintf(s, n, kErrorFormats[24], a, b);
            break;
        default:
            if (code > 0 && code <= 24) std::snprintf(s, n, kErrorFormats[code], a);
            break;
        }
        // The position is the reading point, not the start of the faulty construct. It is filled
        // in before the handler runs, so the handler sees the complete error.
        in.position(&p->errorLine, &p->errorColumn);
        if (p->errorHandler) p->errorHandler(p);
        return false;
    }
    bool failed() const { return p->errorCode != 0; }
    // Translates the stream's negative results. Those without a case, such as kTooLarge, become a
    // fatal error carrying the number, so -39 reads "Fatal error (code: -39)".
    bool failStream(int r) {
        switch (r) {
        case XMLInputStream::kInputFailure: return fail(XMLERR_IO);
        case XMLInputStream::kEncodingError: return fail(XMLERR_ENCODING);
        case XMLInputStream::kNoMemory: return fail(XMLERR_NO_MEMORY);
        case XMLInputStream::kIllegalCharacter: return fail(XMLERR_ILLEGAL_CHARACTER);
        default: {
            char code[16];
            std::snprintf(code, sizeof code, "%d", r);
            return fail(XMLERR_FATAL, code);
        }
        }
    }
    // Handlers answer 0 to go on; another value ends the parse with XMLERR_ABORTED, unless an
    // error is already recorded.
    bool call(int result) { return result == 0 || fail(XMLERR_ABORTED); }

    // --- reading ---------------------------------------------------------------
    bool refill() {
        // False has two meanings: an error, which failStream records, or no more bytes for now,
        // which leaves failed() unset. kUndecided is of the second kind: a non-ASCII byte met
        // before the encoding is chosen stops the declaration reader, and reading can go on once a
        // decoder is selected.
        int r = in.more();
        if (r == XMLInputStream::kOk) return true;
        if (r == XMLInputStream::kEnd || r == XMLInputStream::kUndecided) return false;
        failStream(r);
        return false;
    }
    bool avail() { return in.pos < in.length() || refill(); }
    // Needed before reading beyond in.pos. A refill may reallocate the buffer, so a pointer taken
    // from in.data() earlier is stale after this call, as after avail(), peek() and lookingAt().
    bool ensure(std::size_t n) {
        while (in.length() - in.pos < n)
            if (!refill()) return false;
        return true;
    }
    // The next byte, -1 at the end of input (or after an error: check failed()).
    int peek() { return avail() ? uint8_t(in.data()[in.pos]) : -1; }
    // Consumes nothing. False can also come from a stream error or from input too short for s, so
    // callers test failed() before taking it as a mismatch.
    bool lookingAt(const char* s) {
        std::size_t n = std::strlen(s);
        return ensure(n) && std::memcmp(in.data() + in.pos, s, n) == 0;
    }
    // Needs the lead byte of a multi-byte sequence at i. The stream appends whole sequences of at
    // most four bytes, so no bounds test is made. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    uint32_t codePointAt(std::size_t i, int* length) const {
        const uint8_t* d = reinterpret_cast<const uint8_t*>(in.data()) + i;
        uint8_t c = d[0];
        int len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (d[k] & 0x3F);
        *length = len;
        return cp;
    }

    // Skips whitespace; false only on a stream error.
    bool skipSpace(bool* any = nullptr) {
        bool seen = false;
        while (avail()) {
            char c = in.data()[in.pos];
            if (!isSpace(c)) break;
            ++in.pos;
            seen = true;
        }
        if (any) *any = seen;
        return !failed();
    }
    // Whitespace inside markup: the end of input there is an invalid token.
    bool skipMarkupSpace(bool* any = nullptr) {
        if (!skipSpace(any)) return false;
        return peek() >= 0 || fail(XMLERR_INVALID_TOKEN);
    }
    // One expected character; whitespace before it is an error unless allowed.
    bool expect(char c, const char* what) {
        int x = peek();
        if (x == c) {
            ++in.pos;
            return true;
        }
        if (failed()) return false;
        if (x >= 0 && isSpace(x)) return fail(XMLERR_WHITESPACE_NOT_ALLOWED);
        return fail(XMLERR_EXPECTED, what);
    }

    // Reads a name onto `out`: 1 read, 0 no name-start character there
    // (nothing consumed), -1 error.
    int readName(std::string& out) {
        if (!avail()) return failed() ? -1 : 0;
        // Kept across refills, so a name cut by the end of the buffer goes on as a name and its
        // next character is not tested as a first one.
        bool first = true;
        for (;;) {
            const char* d = in.data();
            std::size_t len = in.length(), i = in.pos, start = i;
            while (i < len) {
                uint8_t c = uint8_t(d[i]);
                if (c < 0x80) {
                    uint8_t cls = kAsciiNames.cls[c];
                    if (cls == 0 || (first && cls != 1)) break;
                    ++i;
                } else {
                    int n;
                    uint32_t cp = codePointAt(i, &n);
                    if (first ? !isNameStartCodePoint(cp) : !isNameCodePoint(cp)) break;
                    i += std::size_t(n);
                }
                first = false;
            }
            out.append(d + start, i - start);
            in.pos = i;
            // Stopping before the end means a character that does not belong to the name. At the
            // end of the buffer the name may go on, so more is read; the outer loop takes data()
            // afresh because a refill can move it.
            if (i < len) break;
            if (!refill()) {
                if (failed()) return -1;
                break;
            }
        }
        return first ? 0 : 1;
    }
    // A name that must be there: error 4 when another character stands there.
    bool requireName(std::string& out, int codeAtEnd = XMLERR_INVALID_TOKEN) {
        int r = readName(out);
        if (r > 0) return true;
        if (r < 0) return false;
        return peek() < 0 ? (failed() ? false : fail(codeAtEnd)) : fail(XMLERR_INVALID_NAME);
    }

    // A reference after '&' (at in.pos), appended to `out`.
    bool readReference(std::string& out) {
        ++in.pos;
        int c = peek();
        if (c == '#') {
            ++in.pos;
            bool hex = peek() == 'x';
            if (hex) ++in.pos;
            uint32_t value = 0;
            int digits = 0;
            for (;;) {
                c = peek();
                if (c < 0) return failed() ? false : fail(XMLERR_INVALID_TOKEN);
                int d;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else break;
                value = value * (hex ? 16 : 10) + uint32_t(d);
                // Sticks at 0x110000, the first value past Unicode, so long digit strings cannot
                // wrap round to a legal character: 0x110000 * 16 + 15 still fits 32 bits, and
                // isXmlChar refuses the result.
                if (value > 0x110000) value = 0x110000;
                ++digits;
                ++in.pos;
            }
            if (c != ';' || digits == 0) return fail(XMLERR_INVALID_TOKEN);
            if (!isXmlChar(value)) return fail(XMLERR_ILLEGAL_CHARACTER);
            ++in.pos;
            appendUtf8(out, value);
            return true;
        }
        scratch.clear();
        int r = readName(scratch);
        if (r < 0) return false;
        if (r == 0 || peek() != ';') return failed() ? false : fail(XMLERR_INVALID_TOKEN);
        ++in.pos;
        // An unknown name is no error: it goes out as written, so "&nbsp;" arrives in the text as
        // those six characters.
        if (char c = predefinedEntity(scratch)) out.push_back(c);
        else out.append("&").append(scratch).append(";");
        return true;
    }

    // --- content -----------------------------------------------------------
    bool deliverText(bool allSpace) {
        // Outside the root element only white space gets this far, since readText refuses the
        // rest; it is dropped without a callback. text may stay filled, as readText clears it
        // first.
        if (stack.empty() || text.empty()) return true;
        XMLTextCallback cb = allSpace ? p->ignorableWhitespaceHandler : p->charactersHandler;
        bool ok = !cb || call(cb(p->userData, text.data(), int(text.size())));
        text.clear();
        return ok;
    }

    // Collects character data up to the next '<' or the end of input. allSpace holds until a
    // character other than space, tab or newline, a reference or a ']' turns up, and then picks
    // the handler. So "&#32;" goes to charactersHandler although it yields a space.
    bool readText() {
        text.clear();
        bool allSpace = true;
        const bool pieces = (p->flags & kXMLFlagTextInPieces) != 0;
        for (;;) {
            if (!avail()) {
                if (failed()) return false;
                break;
            }
            const char* d = in.data();
            std::size_t len = in.length(), i = in.pos, start = i;
            if (allSpace) {
                while (i < len && (d[i] == ' ' || d[i] == '\n' || d[i] == '\t')) ++i;
                if (i < len && d[i] != '<' && d[i] != '&' && d[i] != ']') allSpace = false;
            }
            i = findTextStop(d, i, len);
            text.append(d + start, i - start);
            in.pos = i;
            if (!allSpace && stack.empty()) return fail(XMLERR_INVALID_AT_TOP_LEVEL);
            if (i < len) {
                char c = d[i];
                if (c == '<') break;
                if (stack.empty()) return fail(XMLERR_INVALID_AT_TOP_LEVEL);
                allSpace = false;
                if (c == '&') {
                    if (!readReference(text)) return false;
                } else {
                    // XML forbids "]]>" in plain text; a ']' that does not start it is ordinary
                    // text. lookingAt may refill, so d must not be used after this point.
                    if (lookingAt("]]>")) return fail(XMLERR_INVALID_TOKEN);
                    if (failed()) return false;
                    text.push_back(']');
                    ++in.pos;
                }
            } else {
                // The buffer is used up and its bytes are copied into text, so consumed input can
                // be dropped; a long text does not pile up in the stream as well.
                in.discard();
            }
            // Sent early only when known not to be all white space, because until then the handler
            // is undecided. A run is appended whole, so a piece may be longer than
            // kXMLTextPieceSize.
            if (pieces && !allSpace && text.size() >= kXMLTextPieceSize && !deliverText(false)) return false;
        }
        return deliverText(allSpace);
    }

    bool readComment() {
        in.pos += 4;  // "<!--"
        scratch.clear();
        for (;;) {
            if (!avail()) return failed() ? false : fail(XMLERR_EXPECTED, "-->");
            const char* d = in.data();
            std::size_t len = in.length(), i = in.pos;
            const void* dash = std::memchr(d + i, '-', len - i);
            std::size_t stop = dash ? std::size_t(static_cast<const char*>(dash) - d) : len;
            scratch.append(d + i, stop - i);
            in.pos = stop;
            if (!dash) continue;
            if (!ensure(2)) return failed() ? false : fail(XMLERR_EXPECTED, "-->");
            // A lone '-' belongs to the comment. Two in a row must be followed by '>', so
            // "<!--a--b-->" is an error, as XML demands.
            if (in.data()[in.pos + 1] != '-') {
                scratch.push_back('-');
                ++in.pos;
                continue;
            }
            in.pos += 2;
            if (peek() < 0) return failed() ? false : fail(XMLERR_EXPECTED, "-->");
            if (!expect('>', ">")) return false;
            break;
        }
        return !p->commentHandler || call(p->commentHandler(p->userData, scratch.data(), int(scratch.size())));
    }

    // Reports start, characters and end as separate callbacks; an empty section gives only start
    // and end. Text is taken raw: '&' and '<' have no meaning here.
    bool readCData() {
        if (stack.empty()) return fail(XMLERR_INVALID_AT_TOP_LEVEL);
        in.pos += 9;  // "<![CDATA["
        if (p->startCDATAHandler && !call(p->startCDATAHandler(p->userData))) return false;
        const bool pieces = (p->flags & kXMLFlagTextInPieces) != 0;
        scratch.clear();
        for (;;) {
            if (!avail()) return failed() ? false : fail(XMLERR_EXPECTED, "]]>");
            const char* d = in.data();
            std::size_t len = in.length(), i = in.pos;
            const void* br = std::memchr(d + i, ']', len - i);
            std::size_t stop = br ? std::size_t(static_cast<const char*>(br) - d) : len;
            scratch.append(d + i, stop - i);
            in.pos = stop;
            if (br) {
                // Tested at each ']' in turn, so in "]]]>" the first goes into the data and the
                // remaining three bytes end the section.
                if (lookingAt("]]>")) {
                    in.pos += 3;
                    break;
                }
                if (failed()) return false;
                if (in.length() - in.pos < 3) return fail(XMLERR_EXPECTED, "]]>");
                scratch.push_back(']');
                ++in.pos;
            } else {
                in.discard();
            }
            if (pieces && scratch.size() >= kXMLTextPieceSize) {
                if (p->charactersHandler && !call(p->charactersHandler(p->userData, scratch.data(), int(scratch.size()))))
                    return false;
                scratch.clear();
            }
        }
        if (!scratch.empty() && p->charactersHandler &&
            !call(p->charactersHandler(p->userData, scratch.data(), int(scratch.size()))))
            return false;
        return !p->endCDATAHandler || call(p->endCDATAHandler(p->userData));
    }

    bool readProcessingInstruction() {
        in.pos += 2;  // "<?"
        std::string target;
        if (!requireName(target)) return false;
        // readXmlDeclaration consumes a proper declaration at the very start, so a target of xml,
        // in upper or lower case, that gets here is misplaced or malformed.
        if (parserEqualsIgnoringCase(target, "xml")) return fail(XMLERR_INVALID_DECLARATION, "xml");
        scratch.clear();
        // Data is optional: "<?a?>" gives an empty string, while "<?a b?>" gives "b" without the
        // space that separates them.
        if (!lookingAt("?>")) {
            if (failed()) return false;
            bool any;
            if (!skipSpace(&any)) return false;
            if (!any) return peek() < 0 ? fail(XMLERR_EXPECTED, "?>") : fail(XMLERR_WHITESPACE_REQUIRED);
            for (;;) {
                if (!avail()) return failed() ? false : fail(XMLERR_EXPECTED, "?>");
                const char* d = in.data();
                std::size_t len = in.length(), i = in.pos;
                const void* q = std::memchr(d + i, '?', len - i);
                std::size_t stop = q ? std::size_t(static_cast<const char*>(q) - d) : len;
                scratch.append(d + i, stop - i);
                in.pos = stop;
                if (!q) continue;
                if (lookingAt("?>")) break;
                if (failed()) return false;
                if (in.length() - in.pos < 2) return fail(XMLERR_EXPECTED, "?>");
                scratch.push_back('?');
                ++in.pos;
            }
        }
        in.pos += 2;
        return !p->processingInstructionHandler ||
               call(p->processingInstructionHandler(p->userData, target.c_str(), scratch.c_str()));
    }

    // XML 1.0 [13] PubidChar: what a public identifier may hold.
    static bool isPubidChar(int c) {
        return c == 0x20 || c == 0xD || c == 0xA || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || (c > 0 && c < 0x80 && std::strchr("-'()+,./:=?;!*#@$_%", c) != nullptr);
    }

    // A quoted literal; a public identifier (`pubid`) holds PubidChars only.
    bool readLiteral(std::string& out, bool pubid = false) {
        int q = peek();
        if (q != '"' && q != '\'') return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "doctype");
        ++in.pos;
        for (;;) {
            int c = peek();
            if (c < 0) return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "doctype");
            if (c == q) {
                ++in.pos;
                return true;
            }
            if (pubid && !isPubidChar(c)) return fail(XMLERR_INVALID_DECLARATION, "doctype");
            ++in.pos;
            out.push_back(char(c));
        }
    }

    bool readDoctype() {
        if (sawDoctype || hasDocumentElement) return fail(XMLERR_INVALID_TOKEN);
        sawDoctype = true;
        in.pos += 9;  // "<!DOCTYPE"
        bool any;
        if (!skipSpace(&any)) return false;
        if (!any) return peek() < 0 ? fail(XMLERR_INVALID_DECLARATION, "doctype") : fail(XMLERR_WHITESPACE_REQUIRED);
        std::string name, publicId, systemId;
        int r = readName(name);
        if (r < 0) return false;
        if (r == 0) return fail(XMLERR_INVALID_DECLARATION, "doctype");
        if (!skipSpace(&any)) return false;
        bool hasPublic = false, hasSystem = false;
        int c = peek();
        // A capital letter here can only begin PUBLIC or SYSTEM. PUBLIC takes two literals, the
        // public and then the system identifier; SYSTEM takes the second alone.
        if (c >= 'A' && c <= 'Z') {
            std::string word;
            while ((c = peek()) >= 'A' && c <= 'Z') {
                word.push_back(char(c));
                ++in.pos;
            }
            if (word != "PUBLIC" && word != "SYSTEM") return fail(XMLERR_EXPECTED, "PUBLIC or SYSTEM");
            if (!skipSpace()) return false;
            if (word == "PUBLIC") {
                if (!readLiteral(publicId, true) || !skipSpace()) return false;
                hasPublic = true;
            }
            if (!readLiteral(systemId) || !skipSpace()) return false;
            hasSystem = true;
        }
        c = peek();
        if (c != '>' && c != '[') return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "doctype");
        ++in.pos;
        // An identifier that was not given is passed as null, which differs from an empty literal.
        // c still holds the character that ended the header, and the last argument tells whether
        // it was '['.
        if (p->startDTDHandler &&
            !call(p->startDTDHandler(p->userData, name.c_str(), hasPublic ? publicId.c_str() : nullptr,
                                     hasSystem ? systemId.c_str() : nullptr, c == '[')))
            return false;
        if (c == '>' && p->endDTDHandler && !call(p->endDTDHandler(p->userData))) return false;
        return true;
    }

    // --- tags ------------------------------------------------------------------
    const char* lookupPrefix(std::string_view prefix, bool* found) {
        // Newest first, so an inner declaration hides an outer one. A binding with an empty uri
        // answers null with found set: the default namespace was removed, and the search must not
        // go on to an outer one.
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
            if (it->prefix == prefix) {
                *found = true;
                return it->uri.empty() ? nullptr : it->uri.c_str();
            }
        }
        *found = false;
        return nullptr;
    }

    // Appends the value to arena, without its quotes. A literal tab or newline becomes a space
    // unless the flag forbids it; one written as "&#10;" comes through readReference and stays a
    // newline.
    bool readAttributeValue() {
        int q = peek();
        if (q != '"' && q != '\'') return failed() ? false : fail(XMLERR_EXPECTED, "\"");
        ++in.pos;
        const bool normalise = (p->flags & kXMLFlagNoAttributeNormalisation) == 0;
        for (;;) {
            if (!avail()) return failed() ? false : fail(XMLERR_EXPECTED, "String");
            const char* d = in.data();
            std::size_t len = in.length(), i = in.pos, start = i;
            while (i < len) {
                char c = d[i];
                if (c == q || c == '<' || c == '&' || c == '\t' || c == '\n') break;
                ++i;
            }
            arena.append(d + start, i - start);
            in.pos = i;
            if (i == len) continue;
            char c = d[i];
            if (c == q) {
                ++in.pos;
                return true;
            }
            if (c == '<') return fail(XMLERR_INVALID_TOKEN);
            if (c == '&') {
                if (!readReference(arena)) return false;
            } else {
                arena.push_back(normalise ? ' ' : c);
                ++in.pos;
            }
        }
    }

    bool splitQName(std::string_view q, std::size_t* localOffset, std::string_view* prefix) {
        // "a:b" gives offset 2 and prefix "a"; "b" gives offset 0 and no prefix. ":b", "a:" and
        // "a:b:c" are refused.
        std::size_t colon = q.find(':');
        if (colon == std::string_view::npos) {
            *localOffset = 0;
            *prefix = {};
            return true;
        }
        if (colon == 0 || colon + 1 == q.size() || q.find(':', colon + 1) != std::string_view::npos)
            return fail(XMLERR_INVALID_NAME);
        *localOffset = colon + 1;
        *prefix = q.substr(0, colon);
        return true;
    }

    // Only gathers names and values. A namespace declaration may follow the attribute that uses
    // it, so openElement resolves prefixes once the whole tag is read.
    bool readStartTag() {
        ++in.pos;  // '<'
        int c = peek();
        if (c >= 0 && isSpace(c)) return fail(XMLERR_WHITESPACE_NOT_ALLOWED);
        OpenElement element;
        if (!requireName(element.qName)) return false;
        if (stack.empty() && hasDocumentElement) return fail(XMLERR_MULTIPLE_ROOTS);
        arena.clear();
        spans.clear();
        bool empty = false;
        for (;;) {
            bool any;
            if (!skipMarkupSpace(&any)) return false;
            c = peek();
            if (c == '>') {
                ++in.pos;
                break;
            }
            if (c == '/') {
                ++in.pos;
                if (peek() < 0) return failed() ? false : fail(XMLERR_EXPECTED, ">");
                if (!expect('>', ">")) return false;
                empty = true;
                break;
            }
            // Tested after '>' and '/', which need no space before them; an attribute does, so
            // a="1"b="2" is refused.
            if (!any) return fail(XMLERR_WHITESPACE_REQUIRED);
            AttributeSpan span;
            span.name = arena.size();
            int r = readName(arena);
            if (r < 0) return false;
            if (r == 0) return fail(XMLERR_INVALID_NAME);
            span.nameLength = arena.size() - span.name;
            arena.push_back('\0');
            if (!skipMarkupSpace()) return false;
            if (peek() != '=') return failed() ? false : fail(XMLERR_EXPECTED, "=");
            ++in.pos;
            if (!skipMarkupSpace()) return false;
            span.value = arena.size();
            if (!readAttributeValue()) return false;
            span.valueLength = arena.size() - span.value;
            arena.push_back('\0');
            spans.push_back(span);
        }
        return openElement(std::move(element), empty);
    }

    // Works in steps that build on each other: duplicate names, then namespace declarations, then
    // attribute and element names. The element goes on the stack only after these succeed, and the
    // start handler follows. arena does not grow here, so pointers into it hold until the handler
    // returns.
    bool openElement(OpenElement element, bool empty) {
        const char* base = arena.data();
        // Repeated attribute names.
        if (spans.size() > 1) {
            auto nameOf = [&](const AttributeSpan& s) { return std::string_view(base + s.name, s.nameLength); };
            // Comparing pairs costs at most 120 comparisons for 16 names and needs no allocation;
            // beyond that a hash set keeps the work from growing with the square.
            if (spans.size() <= 16) {
                for (std::size_t i = 1; i < spans.size(); ++i)
                    for (std::size_t j = 0; j < i; ++j)
                        if (nameOf(spans[i]) == nameOf(spans[j]))
                            return fail(XMLERR_DUPLICATE_ATTRIBUTE, std::string(nameOf(spans[i])).c_str());
            } else {
                seenNames.clear();
                for (const auto& s : spans)
                    if (!seenNames.insert(nameOf(s)).second)
                        return fail(XMLERR_DUPLICATE_ATTRIBUTE, std::string(nameOf(s)).c_str());
            }
        }
        // Must be read before the declarations below are pushed, or closeElement would leave them
        // in force.
        element.bindingMark = bindings.size();
        attributes.clear();
        attributes.reserve(spans.size());
        const bool namespaces = (p->flags & kXMLFlagNamespaces) != 0;
        if (namespaces) {
            // Declarations first: they hold for the element itself and its attributes.
            for (std::size_t i = 0; i < spans.size(); ++i) {
                std::string_view qn(base + spans[i].name, spans[i].nameLength);
                std::string_view value(base + spans[i].value, spans[i].valueLength);
                if (qn == "xmlns") {
                    // An empty value is kept as a binding, because it has to hide an outer default
                    // namespace. A prefix, in contrast, may not be bound to an empty name.
                    bindings.push_back({"", std::string(value)});
                } else if (qn.substr(0, 6) == "xmlns:") {
                    if (value.empty()) return fail(XMLERR_INVALID_ATTRIBUTE_VALUE, std::string(qn).c_str());
                    bindings.push_back({std::string(qn.substr(6)), std::string(value)});
                }
            }
        }
        for (std::size_t i = 0; i < spans.size(); ++i) {
            XMLAttribute a;
            a.qName = base + spans[i].name;
            a.value = base + spans[i].value;
            // Stays null for an attribute without a prefix: the default namespace applies to
            // elements, not to attributes.
            a.uri = nullptr;
            a.localName = a.qName;
            if (namespaces) {
                std::string_view qn(a.qName, spans[i].nameLength);
                std::size_t local;
                std::string_view prefix;
                if (!splitQName(qn, &local, &prefix)) return false;
                a.localName = a.qName + local;
                if (qn == "xmlns" || prefix == "xmlns") {
                    a.uri = kXmlnsURI;
                } else if (prefix == "xml") {
                    a.uri = kXmlURI;
                    if (std::strcmp(a.localName, "space") == 0 && std::strcmp(a.value, "default") != 0 &&
                        std::strcmp(a.value, "preserve") != 0)
                        return fail(XMLERR_INVALID_ATTRIBUTE_VALUE, a.qName);
                } else if (!prefix.empty()) {
                    bool found;
                    a.uri = lookupPrefix(prefix, &found);
                    if (!found || !a.uri) return fail(XMLERR_UNDEFINED_PREFIX, std::string(prefix).c_str());
                }
            }
            attributes.push_back(a);
        }
        if (namespaces) {
            std::string_view prefix;
            if (!splitQName(element.qName, &element.localOffset, &prefix)) return false;
            bool found;
            if (prefix.empty()) {
                // An unprefixed element takes the default namespace; found is not needed, as no
                // binding and a removed one both give null.
                element.uri = lookupPrefix("", &found);
            } else if (prefix == "xml") {
                element.uri = kXmlURI;
            } else {
                element.uri = lookupPrefix(prefix, &found);
                if (!found || !element.uri) return fail(XMLERR_UNDEFINED_PREFIX, std::string(prefix).c_str());
            }
        }
        if (stack.empty()) {
            // Set before the handler runs, so XMLParser_DocumentElement already answers inside the
            // first start callback.
            hasDocumentElement = true;
            documentElement = element.qName;
        }
        stack.push_back(std::move(element));
        OpenElement& e = stack.back();
        XMLAttributeVector vector{attributes.size(), attributes.data()};
        if (p->startElementHandler &&
            !call(p->startElementHandler(p->userData, e.uri, e.qName.c_str() + e.localOffset, e.qName.c_str(),
                                         &vector)))
            return false;
        return empty ? closeElement() : true;
    }

    bool closeElement() {
        OpenElement& e = stack.back();
        // The handler comes first: e.uri may point into a binding that this element declared,
        // which the resize destroys, and e itself goes with pop_back.
        if (p->endElementHandler &&
            !call(p->endElementHandler(p->userData, e.uri, e.qName.c_str() + e.localOffset, e.qName.c_str())))
            return false;
        bindings.resize(e.bindingMark);
        stack.pop_back();
        return true;
    }

    bool readEndTag() {
        in.pos += 2;  // "</"
        int c = peek();
        if (c >= 0 && isSpace(c)) return fail(XMLERR_WHITESPACE_NOT_ALLOWED);
        scratch.clear();
        if (!requireName(scratch)) return false;
        if (!skipMarkupSpace()) return false;
        if (peek() != '>') return failed() ? false : fail(XMLERR_EXPECTED, ">");
        ++in.pos;
        if (stack.empty()) return fail(XMLERR_UNEXPECTED_END_TAG, scratch.c_str());
        if (stack.back().qName != scratch)
            return fail(XMLERR_EXPECTED_FOUND, stack.back().qName.c_str(), scratch.c_str());
        return closeElement();
    }

    // --- document ------------------------------------------------------------
    bool selectEncoding(const char* requested) {
        std::string name = requested;
        // The alias handler can map a name the stream does not know to one it does; null keeps the
        // requested name.
        if (p->encodingAliasHandler) {
            const char* alias = p->encodingAliasHandler(p->userData, requested);
            if (alias) name = alias;
        }
        std::string old = in.decoderInUse() ? in.encodingName() : "UTF-8";
        // Selecting the decoder already in use succeeds, so the caller's argument, a byte order
        // mark and the declaration may all name UTF-8; two that differ give
        // XMLERR_ENCODING_SWITCH.
        int r = in.selectEncoding(name);
        if (r == XMLInputStream::kUnsupportedEncoding) return fail(XMLERR_UNSUPPORTED_ENCODING, name.c_str());
        if (r == XMLInputStream::kEncodingSwitch) return fail(XMLERR_ENCODING_SWITCH, old.c_str(), name.c_str());
        return true;
    }

    bool detectByteOrder() {
        const uint8_t* b;
        std::size_t n;
        int r = in.peekRaw(4, &b, &n);
        if (r < 0) return failStream(r);
        auto starts = [&](std::initializer_list<int> bytes) {
            if (n < bytes.size()) return false;
            std::size_t i = 0;
            for (int x : bytes)
                if (b[i++] != x) return false;
            return true;
        };
        if (starts({0xEF, 0xBB, 0xBF})) {
            in.skipRaw(3);
            return selectEncoding("UTF-8");
        }
        // Longer patterns come before their own prefixes: FF FE 00 00 would otherwise be taken for
        // UTF-16.
        if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0xFF, 0xFE, 0x00, 0x00}))
            return fail(XMLERR_UNSUPPORTED_ENCODING, "UCS-4");
        if (starts({0xFE, 0xFF}) || starts({0xFF, 0xFE})) return fail(XMLERR_UNSUPPORTED_ENCODING, "UTF-16");
        if (starts({0x3C, 0x00, 0x3F, 0x00}) || starts({0x00, 0x3C, 0x00, 0x3F}))
            return fail(XMLERR_INVALID_DECLARATION, "XML");
        if (starts({0x00, 0x3C}) || starts({0x3C, 0x00})) return fail(XMLERR_EXPECTED, "EncodingDecl");
        return true;
    }

    // One pseudo-attribute of the XML declaration: name = "value".
    bool readPseudoAttribute(std::string& name, std::string& value) {
        int c;
        while ((c = peek()) >= 'a' && c <= 'z') {
            name.push_back(char(c));
            ++in.pos;
        }
        if (!skipSpace()) return false;
        if (peek() != '=') return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "XML");
        ++in.pos;
        if (!skipSpace()) return false;
        int q = peek();
        if (q != '"' && q != '\'') return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "XML");
        ++in.pos;
        while ((c = peek()) != q) {
            if (c < 0 || c == '<') return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "XML");
            value.push_back(char(c));
            ++in.pos;
        }
        ++in.pos;
        return true;
    }

    bool readXmlDeclaration() {
        // A missing declaration is no error: nothing is consumed and mainLoop sees the same bytes.
        // The next test wants white space as the sixth byte, so that "<?xml-stylesheet" is left to
        // readProcessingInstruction.
        if (!lookingAt("<?xml")) return !failed();
        if (!ensure(6) || !isSpace(in.data()[in.pos + 5])) return !failed();
        in.pos += 5;
        std::string version, encoding, standalone;
        bool hasEncoding = false, hasStandalone = false;
        if (!skipSpace()) return false;
        std::string name;
        if (!readPseudoAttribute(name, version)) return false;
        if (name != "version" || version != "1.0") return fail(XMLERR_INVALID_DECLARATION, "XML");
        for (;;) {
            bool any;
            if (!skipSpace(&any)) return false;
            int c = peek();
            if (c == '?') {
                ++in.pos;
                c = peek();
                if (c == '>') {
                    ++in.pos;
                    break;
                }
                if (c >= 0 && isSpace(c)) return fail(XMLERR_WHITESPACE_NOT_ALLOWED);
                return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "XML");
            }
            if (c < 'a' || c > 'z') return failed() ? false : fail(XMLERR_INVALID_DECLARATION, "XML");
            if (!any) return fail(XMLERR_WHITESPACE_REQUIRED);
            name.clear();
            std::string value;
            if (!readPseudoAttribute(name, value)) return false;
            // The flags enforce order and single use: encoding after standalone, or given twice,
            // falls through to the error.
            if (name == "encoding" && !hasEncoding && !hasStandalone && !value.empty()) {
                encoding = value;
                hasEncoding = true;
            } else if (name == "standalone" && !hasStandalone && (value == "yes" || value == "no")) {
                standalone = value;
                hasStandalone = true;
            } else {
                return fail(XMLERR_INVALID_DECLARATION, "XML");
            }
        }
        // Done after the closing "?>", which is soon enough: without a decoder the stream passes
        // ASCII only, and that reads the same under either one.
        if (hasEncoding && !selectEncoding(encoding.c_str())) return false;
        return !p->xmlDeclarationHandler ||
               call(p->xmlDeclarationHandler(p->userData, version.c_str(), hasEncoding ? encoding.c_str() : nullptr,
                                             hasStandalone ? standalone.c_str() : nullptr));
    }

    bool mainLoop() {
        for (;;) {
            if (!readText()) return false;
            if (!avail()) return !failed();
            // No reader holds a pointer into the buffer at this point, so its consumed part may be
            // dropped.
            in.discard();
            // At '<'.
            if (!ensure(2)) return failed() ? false : fail(XMLERR_INVALID_TOKEN);
            char next = in.data()[in.pos + 1];
            bool ok;
            if (next == '!') {
                if (lookingAt("<!--")) ok = readComment();
                else if (!failed() && lookingAt("<![CDATA[")) ok = readCData();
                else if (!failed() && lookingAt("<!DOCTYPE")) ok = readDoctype();
                else ok = !failed() && fail(XMLERR_INVALID_TOKEN);
            } else if (next == '?') {
                ok = readProcessingInstruction();
            } else if (next == '/') {
                ok = readEndTag();
            } else {
                ok = readStartTag();
            }
            if (!ok) return false;
        }
    }

    int parse(XMLInputCallback input, void* inputData, const char* encoding) {
        p->errorCode = p->errorLine = p->errorColumn = 0;
        p->errorString[0] = '\0';
        in.reset(input, inputData);
        stack.clear();
        bindings.clear();
        documentElement.clear();
        hasDocumentElement = sawDoctype = false;
        bool reachedBody = false;
        bool stopEarly = false;
        try {
            // The order matters: the caller's encoding is chosen first, then the byte order mark
            // and the declaration may confirm it or clash with it, and UTF-8 is the default when
            // none of them chose. The start handler follows, so it runs with the encoding settled.
            if ((!encoding || selectEncoding(encoding)) && detectByteOrder() && readXmlDeclaration() &&
                (in.decoderInUse() || selectEncoding("UTF-8")) &&
                (!p->startDocumentHandler || call(p->startDocumentHandler(p->userData)))) {
                if (p->flags & kXMLFlagStopAfterStartDocument) {
                    stopEarly = true;
                } else {
                    reachedBody = true;
                    if (mainLoop()) {
                        if (!stack.empty()) fail(XMLERR_TAG_NOT_CLOSED, stack.back().qName.c_str());
                        else if (!hasDocumentElement) fail(XMLERR_EXPECTED, "document element");
                    }
                }
            }
            // Called after a failed body as well, but not when the steps before the body failed or
            // the flag stopped the parse.
            if (reachedBody && p->endDocumentHandler) call(p->endDocumentHandler(p->userData));
        } catch (const std::bad_alloc&) {
            // The containers throw when memory runs out; this turns the exception into an error
            // code. An exception from the body also skips the end-document call.
            fail(XMLERR_NO_MEMORY);
        }
        (void)stopEarly;
        stack.clear();
        bindings.clear();
        text.clear();
        // clear() alone would keep the capacity; shrink_to_fit asks for it back, so an idle parser
        // need not hold the space of a large document.
        text.shrink_to_fit();
        scratch.clear();
        scratch.shrink_to_fit();
        arena.clear();
        arena.shrink_to_fit();
        in.releaseBuffers();
        return p->errorCode == 0 ? 1 : 0;
    }
};

// Gives the raw format with its % placeholders, not a finished message; codes outside 1 to 24 give
// an empty string.
const char* XMLErrorFormat(int code) { return code >= 1 && code <= 24 ? kErrorFormats[code] : ""; }

int XMLParser_Create(XMLParser** out) {
    *out = nullptr;
    // With nothrow a failed allocation gives null instead of an exception. If the second one fails
    // the first is deleted, and *out stays null.
    auto* parser = new (std::nothrow) XMLParser;
    if (!parser) return 0;
    parser->state = new (std::nothrow) XMLParserState(parser);
    if (!parser->state) {
        delete parser;
        return 0;
    }
    *out = parser;
    return 1;
}

int XMLParser_Parse(XMLParser* parser, XMLInputCallback input, void* inputData, const char* encoding) {
    if (!parser || !parser->state) return 0;
    return parser->state->parse(input, inputData, encoding);
}

void XMLParser_Free(XMLParser* parser) {
    if (!parser) return;
    delete parser->state;
    delete parser;
}

// The pointer leads into the parser and holds until its next parse or XMLParser_Free; the answer
// is null until a root element has been opened.
const char* XMLParser_DocumentElement(const XMLParser* parser) {
    if (!parser || !parser->state || !parser->state->hasDocumentElement) return nullptr;
    return parser->state->documentElement.c_str();
}

int XMLMemoryInputRead(uint8_t* buffer, int wanted, int* delivered, void* inputData) {
    auto* m = static_cast<XMLMemoryInput*>(inputData);
    // offset must not exceed length, since the unsigned difference would wrap.
    std::size_t left = m->length - m->offset;
    std::size_t n = wanted > 0 ? std::min(left, std::size_t(wanted)) : 0;
    if (n) std::memcpy(buffer, m->bytes + m->offset, n);
    m->offset += n;
    *delivered = int(n);
    // A full delivery answers kXMLInputMore even if nothing is left: 512 bytes read 512 at a time
    // give kXMLInputMore, and the next call delivers 0 bytes with kXMLInputEnd.
    return n < std::size_t(wanted) ? kXMLInputEnd : kXMLInputMore;
}
