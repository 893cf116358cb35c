/*
 * Parses the head of an HTTP response fed in one line at a time, then answers lookups on the
 * stored fields. addLine is a state machine that starts at the status line, moves to the fields
 * and ends at Complete on the empty line, or at Invalid on input it refuses. Lookups by name go
 * through a linear scan and keep the order received. connectionReusable combines the parsed
 * version with two of the fields, so it is meaningful only once the head has been read.
 */
#include "OFHTTPResponseHead.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
bool isHeaderBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks at both ends dropped. Plain loops: a reply's head is read line by
// line on every request, and the search functions of std::string_view call
// memchr on the blanks for each byte they pass.
std::string_view trimmedHeaderText(std::string_view s) {
    std::size_t first = 0, end = s.size();
    while (first < end && isHeaderBlank(s[first])) ++first;
    while (end > first && isHeaderBlank(s[end - 1])) --end;
    return s.substr(first, end - first);
}

// Names compared without case; the lengths first, as most names differ there.
bool sameName(std::string_view a, std::string_view b) {
    // Equal sizes also keep strncasecmp within both views, which need not end in a null byte.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The integer after "key=" in the text (lower case), or -1.
long scanInteger(const std::string& text, const char* key) {
    size_t at = text.find(key);
    if (at == std::string::npos) return -1;
    at += std::strlen(key);
    while (at < text.size() && text[at] == ' ') ++at;
    // A missing number, as in "max=" or "max=x", gives the same -1 as a missing key.
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    long v = 0;
    // Checking the bound before each digit stops at nine digits, so v is at most 999999999 and
    // fits even a 32-bit long.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && v < 100000000)
        v = v * 10 + (text[at++] - '0');
    return v;
}
}  // namespace

OFHTTPResponseHead::State OFHTTPResponseHead::addLine(std::string_view line) {
    // Both end states are final: further lines change nothing until reset().
    if (state_ == State::Complete || state_ == State::Invalid) return state_;
    // The 2 stands for the CR LF the caller has taken off, so the limit counts bytes as received.
    bytes_ += line.size() + 2;
    if (bytes_ > 256 * 1024 || fields_.size() > 1000) return state_ = State::Invalid;
    if (state_ == State::StatusLine) {
        // "HTTP/1.1 200 OK"; "HTTP/2 200"
        if (line.substr(0, 5) != "HTTP/") return state_ = State::Invalid;
        // With "HTTP/1.1 200 OK", sp is 8, ver is "1.1" and the status digits start at 9.
        size_t sp = line.find(' ');
        if (sp == std::string_view::npos) return state_ = State::Invalid;
        std::string_view ver = line.substr(5, sp - 5);
        if (ver == "1.0") version_ = 10;
        else if (ver == "1.1") version_ = 11;
        else if (ver == "2" || ver == "2.0") version_ = 20;
        else return state_ = State::Invalid;
        size_t at = sp + 1;
        if (line.size() < at + 3) return state_ = State::Invalid;
        int status = 0;
        for (size_t i = at; i < at + 3; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(line[i]))) return state_ = State::Invalid;
            status = status * 10 + (line[i] - '0');
        }
        // The code must end the line or be followed by a space: "HTTP/2 200" passes, "HTTP/1.1
        // 2000" does not.
        if (line.size() > at + 3 && line[at + 3] != ' ') return state_ = State::Invalid;
        status_ = status;
        // Three digits can still be too small, such as "099"; the upper end is 999.
        if (status_ < 100) return state_ = State::Invalid;
        statusLine_.assign(line);
        return state_ = State::Fields;
    }
    if (line.empty()) return state_ = State::Complete;
    // This must come before the colon search, as a folded line may hold a colon of its own and
    // would be taken for a new field.
    if ((line[0] == ' ' || line[0] == '\t')) {
        if (fields_.empty()) return state_ = State::Invalid;
        fields_.back().second.append(" ").append(trimmedHeaderText(line));
        return state_;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return state_;  // a line without a name is ignored
    for (std::size_t i = 0; i < colon; ++i)
        if (isHeaderBlank(line[i])) return state_;  // nor one whose name holds a blank
    // Room for a usual reply's fields at once, not grown one by one.
    if (fields_.empty()) fields_.reserve(12);
    // emplace_back builds strings from the views, so the caller may reuse its line buffer
    // afterwards.
    fields_.emplace_back(line.substr(0, colon), trimmedHeaderText(line.substr(colon + 1)));
    return state_;
}

std::size_t OFHTTPResponseHead::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (sameName(fields_[i].first, name)) return i;
    // The count serves as "not found", so callers compare with size() before indexing.
    return fields_.size();
}

const std::string& OFHTTPResponseHead::field(std::string_view name) const {
    // Static, so the returned reference stays valid for an absent field. One to a present field
    // lasts only until the head changes.
    static const std::string none;
    std::size_t i = indexOf(name);
    return i < fields_.size() ? fields_[i].second : none;
}

bool OFHTTPResponseHead::hasField(std::string_view name) const { return indexOf(name) < fields_.size(); }

std::vector<std::string> OFHTTPResponseHead::allValues(std::string_view name) const {
    std::vector<std::string> out;
    for (auto& [n, v] : fields_)
        if (sameName(n, name)) out.push_back(v);
    return out;
}

std::string OFHTTPResponseHead::joinedValue(std::size_t index) const {
    if (index >= fields_.size()) return "";
    const std::string& name = fields_[index].first;
    std::string value = fields_[index].second;
    for (std::size_t i = index + 1; i < fields_.size(); ++i)
        if (fields_[i].first == name) value.append(", ").append(fields_[i].second);
    return value;
}

std::string OFHTTPResponseHead::joinedValue(std::string_view name) const {
    std::size_t i = indexOf(name);
    return i < fields_.size() ? joinedValue(i) : std::string();
}

bool OFHTTPResponseHead::containsWithoutCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    // Matches anywhere, even inside a longer word, and an empty word is always found.
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && std::tolower(static_cast<unsigned char>(text[at + i])) ==
                                      std::tolower(static_cast<unsigned char>(word[i])))
            ++i;
        if (i == word.size()) return true;
    }
    return false;
}

bool OFHTTPResponseHead::connectionReusable(double* timeout) const {
    // Looked at where the field is kept: every reply is asked.
    const std::string& connection = field("Connection");
    // HTTP/1.0 closes by default and needs an explicit keep-alive; later versions stay open unless
    // told to close.
    if (version_ == 10 && !containsWithoutCase(connection, "keep-alive")) return false;
    if (containsWithoutCase(connection, "close")) return false;
    // A copy, since it is lowered in place to suit the case-sensitive search in scanInteger.
    std::string keepAlive = field("Keep-Alive");
    if (keepAlive.empty()) return true;
    for (char& c : keepAlive) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "timeout=5, max=100" gives t = 5 and max = 100.
    long t = scanInteger(keepAlive, "timeout=");
    long max = scanInteger(keepAlive, "max=");
    if (max < 6) return false;
    if (t >= 0 && timeout) *timeout = static_cast<double>(t);
    return true;
}
