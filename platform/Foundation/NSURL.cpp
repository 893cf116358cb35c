/*
 * Parses URL references and resolves them against an optional base, in the manner of RFC 3986.
 * initWithString splits the text into views, chooses each part from the reference or the base,
 * removes dot segments, and copies the outcome into the members. The absolute text it stores is
 * what equality and hashing use, while host and port are worked out from the stored authority on
 * each call.
 */
#include "Foundation/NSURL.h"

#include <array>
#include <functional>
#include <string_view>

#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(NSURL, NSObject)

namespace {

// The five parts of a reference, as views into its text or into strings the
// resolution made.
struct Parts {
    // Views own nothing: the text or storage behind them must outlive the Parts.
    std::string_view scheme, authority, path, query, fragment;
    // The flags tell an absent part from an empty one: "a?" has an empty query, and join writes
    // its '?' back.
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

bool isSchemeChar(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// The bytes a URL reference cannot hold, by value: one look per byte.
constexpr std::array<bool, 256> kRefusedInURL = [] {
    // Filled at compile time. Everything from 0x7F up is refused, so non-ASCII text must be
    // percent-encoded beforehand.
    std::array<bool, 256> refused{};
    for (int c = 0; c < 256; ++c)
        refused[static_cast<std::size_t>(c)] = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' ||
                                               c == '\\' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
    return refused;
}();

bool acceptable(std::string_view s) {
    if (s.empty()) return false;
    // The unsigned type matters: a negative char would index outside the table.
    for (unsigned char c : s)
        if (kRefusedInURL[c]) return false;
    return true;
}

// The first '/', '?' or '#' from `from` (only '?' or '#' without `slash`).
std::size_t firstURLDelimiter(std::string_view s, std::size_t from, bool slash) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '?' || c == '#' || (slash && c == '/')) return i;
    }
    return std::string_view::npos;
}

Parts split(std::string_view s) {
    Parts p;
    std::size_t i = 0;
    std::size_t colon = s.find(':');
    // A colon ends a scheme only if all before it are scheme characters, so "a/b:c" and ":x" are
    // plain paths.
    if (colon != std::string_view::npos && colon > 0) {
        bool ok = true;
        for (std::size_t k = 0; k < colon && ok; ++k) ok = isSchemeChar(s[k], k == 0);
        std::size_t firstDelimiter = firstURLDelimiter(s, 0, true);
        if (ok && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
            p.scheme = s.substr(0, colon);
            p.hasScheme = true;
            i = colon + 1;
        }
    }
    if (s.substr(i, 2) == "//") {
        std::size_t end = firstURLDelimiter(s, i + 2, true);
        if (end == std::string_view::npos) end = s.size();
        p.authority = s.substr(i + 2, end - i - 2);
        p.hasAuthority = true;
        i = end;
    }
    std::size_t end = firstURLDelimiter(s, i, false);
    if (end == std::string_view::npos) end = s.size();
    p.path = s.substr(i, end - i);
    i = end;
    if (i < s.size() && s[i] == '?') {
        // Only '#' ends a query, so further '?' characters stay inside it.
        end = s.find('#', i);
        if (end == std::string_view::npos) end = s.size();
        p.query = s.substr(i + 1, end - i - 1);
        p.hasQuery = true;
        i = end;
    }
    if (i < s.size() && s[i] == '#') {
        p.fragment = s.substr(i + 1);
        p.hasFragment = true;
    }
    return p;
}

// Whether the path may hold a "." or ".." segment; a path without one comes
// out of removeDotSegments as it went in.
bool mayHoldDotSegments(std::string_view path) {
    // A cheap test that spares most paths a copy. It may say yes needlessly: "/.hidden" passes,
    // and removeDotSegments returns it unchanged.
    return (!path.empty() && path[0] == '.') || path.find("/.") != std::string_view::npos;
}

// Moves segments from the front of `in` to `out`, and each turn shortens `in`, so the loop ends.
// For "/a/b/../c", `out` grows to "/a/b", ".." cuts it to "/a", and "/c" makes it "/a/c".
std::string removeDotSegments(std::string in) {
    std::string out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) in.erase(0, 3);
        else if (in.compare(0, 2, "./") == 0) in.erase(0, 2);
        else if (in.compare(0, 3, "/./") == 0) in.erase(0, 2);
        else if (in == "/.") in = "/";
        else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in.size() == 3 ? "/" : in.substr(3);
            // Drops the last segment together with its slash. With nothing left to drop, an extra
            // ".." vanishes: "/../a" gives "/a".
            std::size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") in.clear();
        else {
            std::size_t next = in.find('/', 1);
            if (next == std::string::npos) next = in.size();
            out.append(in, 0, next);
            in.erase(0, next);
        }
    }
    return out;
}

// The path with its dot segments removed, kept in `storage` when that changes it.
std::string_view withoutDotSegments(std::string_view path, std::string& storage) {
    if (!mayHoldDotSegments(path)) return path;
    storage = removeDotSegments(std::string(path));
    return storage;
}

std::string join(const Parts& p) {
    std::string s;
    s.reserve(p.scheme.size() + p.authority.size() + p.path.size() + p.query.size() + p.fragment.size() + 6);
    if (p.hasScheme) s.append(p.scheme).push_back(':');
    if (p.hasAuthority) s.append("//").append(p.authority);
    s.append(p.path);
    if (p.hasQuery) s.append("?").append(p.query);
    if (p.hasFragment) s.append("#").append(p.fragment);
    return s;
}

// The authority without user information.
std::string_view hostAndPort(std::string_view a) {
    // The last '@' counts, so an earlier one stays in the user information.
    std::size_t at = a.rfind('@');
    return at == std::string_view::npos ? a : a.substr(at + 1);
}

}  // namespace

NSURL* NSURL::URLWithString(const std::string& text) { return URLWithString(text, nullptr); }

NSURL* NSURL::URLWithString(const std::string& text, const NSURL* base) {
    return NSMakeAutoreleased<NSURL>([&](NSURL* u) { return u->initWithString(text, base); });
}

// The path goes in unescaped and should start with '/', or its first segment is read as the
// authority. Callers must percent-encode it: a space makes initWithString answer false, and a '?'
// starts a query.
NSURL* NSURL::fileURLWithPath(const std::string& path) { return URLWithString("file://" + path); }

bool NSURL::initWithString(const std::string& text, const NSURL* base) {
    // Empty text is accepted only with a base, and then means the base without its fragment.
    if (!acceptable(text) && !(base && text.empty())) return false;
    base_ = const_cast<NSURL*>(base);
    Parts r = split(text), t;
    // Storage for a path the resolution made (the parts are views).
    std::string madePath;
    if (r.hasScheme || !base) {
        t = r;
        // Paths without a hierarchy keep their dots: "mailto:a/../b" is left as written. So is a
        // reference with neither scheme nor base.
        if (r.hasScheme && (r.hasAuthority || r.path.starts_with('/'))) t.path = withoutDotSegments(r.path, madePath);
    } else {
        Parts b = split(base->absolute_);
        t.scheme = b.scheme;
        t.hasScheme = b.hasScheme;
        if (r.hasAuthority) {
            t.authority = r.authority;
            t.hasAuthority = true;
            t.path = withoutDotSegments(r.path, madePath);
            t.query = r.query;
            t.hasQuery = r.hasQuery;
        } else {
            t.authority = b.authority;
            t.hasAuthority = b.hasAuthority;
            if (r.path.empty()) {
                t.path = b.path;
                t.query = r.hasQuery ? r.query : b.query;
                t.hasQuery = r.hasQuery || b.hasQuery;
            } else {
                if (r.path[0] == '/') {
                    t.path = withoutDotSegments(r.path, madePath);
                } else {
                    std::string merged;
                    if (b.hasAuthority && b.path.empty()) {
                        merged.append("/").append(r.path);
                    } else {
                        // Everything after the base's last slash is replaced: "c" against "/a/b"
                        // gives "/a/c", against "/a/b/" it gives "/a/b/c".
                        std::size_t slash = b.path.rfind('/');
                        if (slash != std::string_view::npos) merged.append(b.path.substr(0, slash + 1));
                        merged.append(r.path);
                    }
                    madePath = removeDotSegments(std::move(merged));
                    t.path = madePath;
                }
                t.query = r.query;
                t.hasQuery = r.hasQuery;
            }
        }
        t.fragment = r.fragment;
        t.hasFragment = r.hasFragment;
    }
    // The members take copies, because madePath ends with this call.
    scheme_.assign(t.scheme);
    authority_.assign(t.authority);
    hasAuthority_ = t.hasAuthority;
    path_.assign(t.path);
    query_.assign(t.query);
    hasQuery_ = t.hasQuery;
    fragment_.assign(t.fragment);
    hasFragment_ = t.hasFragment;
    // A reference that needed no resolution is its own absolute text: kept once.
    if (!base && t.path.data() == r.path.data() && t.path.size() == r.path.size()) {
        absolute_ = text;
        relative_.clear();
    } else {
        absolute_ = join(t);
        relative_ = text;
    }
    return true;
}

std::string NSURL::host() const {
    std::string_view a = hostAndPort(authority_);
    // Brackets are handled first because an IPv6 address has colons of its own: "[::1]:80" gives
    // "::1".
    if (!a.empty() && a[0] == '[') {
        std::size_t close = a.find(']');
        return std::string(close == std::string_view::npos ? a : a.substr(1, close - 1));
    }
    std::size_t colon = a.rfind(':');
    return std::string(colon == std::string_view::npos ? a : a.substr(0, colon));
}

int NSURL::port() const {
    std::string_view a = hostAndPort(authority_);
    std::size_t close = a.rfind(']');
    std::size_t colon = a.rfind(':');
    // No port for "h", for "h:" with nothing after the colon, or for "[::1]", whose last colon
    // lies inside the brackets.
    if (colon == std::string_view::npos || (close != std::string_view::npos && colon < close) || colon + 1 == a.size())
        return -1;
    int port = 0;
    for (std::size_t i = colon + 1; i < a.size(); ++i) {
        if (a[i] < '0' || a[i] > '9' || port > 65535) return -1;
        port = port * 10 + (a[i] - '0');
    }
    return port;
}

bool NSURL::isEqual(const NSObject* other) const {
    auto* u = NSCast<NSURL>(other);
    // Compares the resolved text byte for byte, so a relative URL equals the same address written
    // in full, but letter case counts.
    return u && u->absolute_ == absolute_;
}

std::size_t NSURL::hash() const { return std::hash<std::string>()(absolute_); }

// The copy is this same object with one more reference, which holds only while nobody changes a
// URL after initialisation.
NSObject* NSURL::copyWithZone(void*) const { return const_cast<NSURL*>(this)->retain(); }
