/*
 * Parses JSON text into a tree of SocialJson values and reads them back with fallbacks.
 * SocialJson::parse runs a SocialJsonReader, which moves one position, at_, forward through the
 * text and calls itself for nested values. Malformed text that it detects ends the parse with a
 * runtime_error naming the line. Scalars are kept as text and converted only when an accessor asks
 * for them.
 */
#include "SocialTestServerJson.h"

#include <cstdlib>
#include <stdexcept>

class SocialJsonReader {
public:
    // Keeps a reference to the text, so the text must outlive the reader; parse uses the reader
    // within a single expression.
    explicit SocialJsonReader(const std::string& text) : text_(text) {}

    SocialJson document() {
        SocialJson value = read();
        space();
        // Only whitespace may follow the value: "1 2" fails here.
        if (at_ != text_.size()) fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        int line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
        throw std::runtime_error("JSON line " + std::to_string(line) + ": " + what);
    }
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // Skips whitespace first, and steps over c only when it is there; on false the caller can go
    // on to test for something else.
    bool take(char c) {
        space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("expected '") + c + "'");
    }
    // Unlike take, skips no whitespace, since it also matches inside strings. It looks at a prefix
    // only: "trueish" matches "true", and the rest makes the caller fail.
    bool word(const char* w) {
        const std::string s(w);
        if (text_.compare(at_, s.size(), s) != 0) return false;
        at_ += s.size();
        return true;
    }
    // Writes the code point as one to four UTF-8 bytes. 0xE9 takes the two-byte form: 0xC0 | 3 =
    // 0xC3, then 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    unsigned hex4() {
        if (at_ + 4 > text_.size()) fail("short \\u escape");
        const std::string digits = text_.substr(at_, 4);
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, 16);
        // Conversion that stops before the end of the four characters met something other than a
        // hex digit.
        if (*end != '\0') fail("bad \\u escape");
        at_ += 4;
        return static_cast<unsigned>(v);
    }
    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (at_ >= text_.size()) fail("unterminated string");
            const char c = text_[at_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) fail("unterminated escape");
            const char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code = hex4();
                    if (code >= 0xD800 && code < 0xDC00 && word("\\u")) {
                        const unsigned low = hex4();
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, code);
                    break;
                }
                default: fail("unknown escape");
            }
        }
    }
    SocialJson read() {
        space();
        if (at_ >= text_.size()) fail("a value is missing");
        SocialJson v;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            v.kind_ = SocialJson::Kind::Object;
            // The empty object is handled first because the loop requires a member. After a comma
            // another key must follow, so {"a":1,} fails.
            if (take('}')) return v;
            do {
                space();
                std::string key = string();
                expect(':');
                // Members keep their order in the text, and a repeated key is stored again; lookup
                // returns the first.
                v.members_.emplace_back(std::move(key), read());
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++at_;
            v.kind_ = SocialJson::Kind::Array;
            if (take(']')) return v;
            // As with objects, a comma demands another value: in [1,] the read meets the bracket
            // and fails with "not a value".
            do v.items_.push_back(read());
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind_ = SocialJson::Kind::String;
            v.scalar_ = string();
        } else if (word("true")) {
            v.kind_ = SocialJson::Kind::Bool;
            v.scalar_ = "true";
        } else if (word("false")) {
            v.kind_ = SocialJson::Kind::Bool;
            v.scalar_ = "false";
        } else if (word("null")) {
            v.kind_ = SocialJson::Kind::Null;
        } else {
            const std::size_t start = at_;
            while (at_ < text_.size() && std::string("+-0123456789.eE").find(text_[at_]) != std::string::npos) ++at_;
            if (at_ == start) fail("not a value");
            v.kind_ = SocialJson::Kind::Number;
            // Kept as written, so integer() can read long whole numbers without the rounding of a
            // double.
            v.scalar_ = text_.substr(start, at_ - start);
        }
        return v;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

SocialJson SocialJson::parse(const std::string& text) { return SocialJsonReader(text).document(); }

// A missing key, or a value that is no object, gives one shared default value, so lookups can be
// chained without checks. A reference to a found member is valid only as long as this value lives.
const SocialJson& SocialJson::operator[](const std::string& key) const {
    static const SocialJson none;
    for (const auto& [k, v] : members_)
        if (k == key) return v;
    return none;
}

// The fallback stands in for Null only; an object or array gives an empty string.
std::string SocialJson::text(const std::string& fallback) const {
    if (kind_ == Kind::Null) return fallback;
    return kind_ == Kind::String || kind_ == Kind::Number || kind_ == Kind::Bool ? scalar_ : std::string();
}

// Goes by the kind in the text: the string "5" is not a number and gives the fallback.
double SocialJson::number(double fallback) const {
    return kind_ == Kind::Number ? std::atof(scalar_.c_str()) : fallback;
}

long long SocialJson::integer(long long fallback) const {
    // Reads up to the first character that is not a digit, so 2.9 gives 2.
    return kind_ == Kind::Number ? std::atoll(scalar_.c_str()) : fallback;
}

bool SocialJson::boolean(bool fallback) const { return kind_ == Kind::Bool ? scalar_ == "true" : fallback; }
