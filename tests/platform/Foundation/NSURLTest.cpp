// URLs taken apart and resolved against a base: the parts of awkward
// references, the standard resolution examples, and the texts refused.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSURL.h"

namespace {
// Each table row pairs a text with the values NSURL should report for it, and a loop parses the
// text and compares the accessors with the row. The first test parses texts alone, the second
// joins references to one shared base, and the third covers texts for which the factory returns
// null. Every test opens an autorelease pool before making a URL, since the factories' results are
// never released by hand.
struct Parsed {
    const char* text;
    const char* scheme;
    // Excludes user info and IPv6 brackets. The last "@" ends the user info, so "a@b@h:1" gives
    // "h".
    const char* host;
    // -1 stands for no usable port: absent, empty ("h:"), not all digits ("8x") or too large
    // (99999999). The URL is still accepted, and its text keeps the odd port.
    int port;
    // Dot segments are removed only when there is a scheme and the path starts with a slash:
    // "urn:a/../b" and "./a/../b" keep theirs.
    const char* path;
    const char* query;
    const char* fragment;
    const char* absolute;
};
}  // namespace

TEST(NSURL, PartsOfAwkwardReferences) {
    NSAutoreleasePool pool;
    // In the second row, "/a/./b/../c" drops "." and then ".." cancels "b", leaving "/a/c"; the
    // "/./" in the query and the "/../" in the fragment stay, as only the path is normalised.
    const Parsed cases[] = {
        {"http://127.0.0.1:8080/f/00001.txt", "http", "127.0.0.1", 8080, "/f/00001.txt", "", "", "http://127.0.0.1:8080/f/00001.txt"},
        {"https://user:pw@host.example.com/a/./b/../c?x=1&y=/./#frag/../z", "https", "host.example.com", -1, "/a/c",
         "x=1&y=/./", "frag/../z", "https://user:pw@host.example.com/a/c?x=1&y=/./#frag/../z"},
        {"http://[::1]:443/", "http", "::1", 443, "/", "", "", "http://[::1]:443/"},
        {"http://[::1]/p", "http", "::1", -1, "/p", "", "", "http://[::1]/p"},
        {"http://h:/p", "http", "h", -1, "/p", "", "", "http://h:/p"},
        {"http://h:99999999/p", "http", "h", -1, "/p", "", "", "http://h:99999999/p"},
        {"http://h:8x/p", "http", "h", -1, "/p", "", "", "http://h:8x/p"},
        {"http://a@b@h:1/", "http", "h", 1, "/", "", "", "http://a@b@h:1/"},
        {"HTTP://Host/A%20B/", "HTTP", "Host", -1, "/A%20B/", "", "", "HTTP://Host/A%20B/"},
        {"http://h", "http", "h", -1, "", "", "", "http://h"},
        {"http://h?q", "http", "h", -1, "", "q", "", "http://h?q"},
        {"http://h#f", "http", "h", -1, "", "", "f", "http://h#f"},
        {"http://h/..", "http", "h", -1, "/", "", "", "http://h/"},
        {"http://h/a/b/../../../c", "http", "h", -1, "/c", "", "", "http://h/c"},
        {"http://h/a/.b/..c/.../d.", "http", "h", -1, "/a/.b/..c/.../d.", "", "", "http://h/a/.b/..c/.../d."},
        {"http://h/a/b/.", "http", "h", -1, "/a/b/", "", "", "http://h/a/b/"},
        {"http://h/a//b/../c", "http", "h", -1, "/a//c", "", "", "http://h/a//c"},
        {"mailto:someone@example.com", "mailto", "", -1, "someone@example.com", "", "", "mailto:someone@example.com"},
        {"urn:a/../b", "urn", "", -1, "a/../b", "", "", "urn:a/../b"},
        {"file:///tmp/a/../b.txt", "file", "", -1, "/tmp/b.txt", "", "", "file:///tmp/b.txt"},
        {"a/b:c", "", "", -1, "a/b:c", "", "", "a/b:c"},
        {"./a/../b?q#f", "", "", -1, "./a/../b", "q", "f", "./a/../b?q#f"},
        {"1http://h/", "", "", -1, "1http://h/", "", "", "1http://h/"},
        {"//h:5/x", "", "h", 5, "/x", "", "", "//h:5/x"},
        {"?only", "", "", -1, "", "only", "", "?only"},
        {"#only", "", "", -1, "", "", "only", "#only"},
        {"http://h/a?b?c#d#e", "http", "h", -1, "/a", "b?c", "d#e", "http://h/a?b?c#d#e"},
        {"http://h/very/long/path/with/many/segments/and/./dots/../in/it/file.html?and=a&long=query",
         "http", "h", -1, "/very/long/path/with/many/segments/and/in/it/file.html", "and=a&long=query", "",
         "http://h/very/long/path/with/many/segments/and/in/it/file.html?and=a&long=query"},
    };
    for (const Parsed& c : cases) {
        SCOPED_TRACE(c.text);
        NSURL* u = NSURL::URLWithString(c.text);
        // The fatal form ends the test here, because the accessors below would otherwise be called
        // on null.
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->scheme(), c.scheme);
        EXPECT_EQ(u->host(), c.host);
        EXPECT_EQ(u->port(), c.port);
        EXPECT_EQ(u->path(), c.path);
        EXPECT_EQ(u->query(), c.query);
        EXPECT_EQ(u->fragment(), c.fragment);
        EXPECT_EQ(u->absoluteString(), c.absolute);
        // The relative string is the input untouched, even where the absolute string has lost its
        // dot segments.
        EXPECT_EQ(u->relativeString(), c.text);
        EXPECT_EQ(u->description(), c.absolute);
        EXPECT_EQ(u->isFileURL(), std::string(c.scheme) == "file");
        EXPECT_EQ(u->baseURL(), nullptr);
        // Equal to the same text parsed again, and to its copy.
        NSURL* again = NSURL::URLWithString(c.text);
        EXPECT_TRUE(u->isEqual(again));
        // Equal URLs must hash alike, or lookups in hashed collections would miss them.
        EXPECT_EQ(u->hash(), again->hash());
    }
}

TEST(NSURL, ReferencesResolvedAgainstABase) {
    NSAutoreleasePool pool;
    NSURL* base = NSURL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_NE(base, nullptr);
    // A relative path replaces what follows the base's last slash, so "g" gives "/b/c/g". Surplus
    // ".." segments stop at the root: "../../../g" gives "/g". "?y" keeps the base path but
    // replaces its query, "#s" keeps both, and a reference with its own scheme, such as "http:g",
    // ignores the base.
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},         {"g", "http://a/b/c/g"},        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},          {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"}, {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"}, {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"}, {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},  {"..", "http://a/b/"},          {"../", "http://a/b/"},
        {"../g", "http://a/b/g"}, {"../..", "http://a/"},         {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"}, {"/./g", "http://a/g"},      {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"},      {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"},   {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (auto& [reference, resolved] : cases) {
        SCOPED_TRACE(reference);
        NSURL* u = NSURL::URLWithString(reference, base);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->absoluteString(), resolved);
        EXPECT_EQ(u->relativeString(), reference);
        // Compares pointers: the URL reports the very base object it was given.
        EXPECT_EQ(u->baseURL(), base);
        // Equality goes by the resolved address, so having a base does not set a URL apart from
        // one parsed whole.
        EXPECT_TRUE(u->isEqual(NSURL::URLWithString(resolved)));
    }
    // A base with an authority and no path puts a slash before a relative path.
    NSURL* bare = NSURL::URLWithString("http://h");
    EXPECT_EQ(NSURL::URLWithString("x/y", bare)->absoluteString(), "http://h/x/y");
    EXPECT_EQ(NSURL::URLWithString("x/y", bare)->path(), "/x/y");
    // A lone query adds no slash, since there is no relative path to join.
    EXPECT_EQ(NSURL::URLWithString("?q", bare)->absoluteString(), "http://h?q");
}

TEST(NSURL, TextsThatAreNotURLsAreRefused) {
    NSAutoreleasePool pool;
    // Spaces, control characters and non-ASCII bytes must arrive percent-encoded; the parser
    // refuses them instead of escaping them. Empty text is refused only without a base.
    for (const char* text : {"", "http://h/a b", "http://h/\x7f", "http://h/\"q\"", "http://h/<>", "http://h/a\\b",
                             "http://h/{x}", "http://h/a|b", "http://h/^", "http://h/`", "http://h/\t", "http://h/\xc3\xa9"})
        EXPECT_EQ(NSURL::URLWithString(text), nullptr) << text;
    EXPECT_NE(NSURL::URLWithString("", NSURL::URLWithString("http://h/")), nullptr);
    // The path is not escaped either, so one holding a space yields null and callers have to check
    // for it.
    NSURL* file = NSURL::fileURLWithPath("/tmp/some dir");
    EXPECT_EQ(file, nullptr);
    file = NSURL::fileURLWithPath("/tmp/x.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path(), "/tmp/x.txt");
    EXPECT_EQ(file->absoluteString(), "file:///tmp/x.txt");
}
