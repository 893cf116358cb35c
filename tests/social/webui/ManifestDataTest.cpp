/*
 * Feeds manifest text to OFWebViewManifestData and checks what comes out of it: items with their
 * hashes, the dependencies of an item, the set of global paths, and the error lines in the log.
 * The tests go through parseManifest and then question the parsed object. Where bad lines matter,
 * a Logged is made first, because the errors are logged during the parse and can't be captured
 * afterwards.
 */
#include <gtest/gtest.h>
#include <time.h>

#include "Foundation/NSLog.h"
#include "OFLogging.h"
#include "OFWebViewManifestData.h"

namespace {

OFWebViewManifestData* parseManifest(const std::string& text) {
    OFWebViewManifestData* data = NSMakeAutoreleased<OFWebViewManifestData>([](auto* d) { return d->init(); });
    data->populateWithData(text);
    return data;
}

// The "<no item>" marker keeps a path that has no item apart from an item without dependencies;
// both would otherwise compare equal to an empty set.
std::set<std::string> deps(OFWebViewManifestData* d, const std::string& path) {
    OFWebViewManifestItem* item = d->itemForPath(path);
    return item ? item->dependentObjects() : std::set<std::string>{"<no item>"};
}

// The member is built before the constructor body runs and destroyed after the destructor body, so
// the capture covers the whole time the level is raised.
struct Logged {
    Logged() { OFLogging::setLoggingLevel(100); }
    ~Logged() { OFLogging::setLoggingLevel(0); }
    NSLogCapture capture;
};

}  // namespace

TEST(OFWebViewManifestData, FiveLineManifestGivesItemsDependenciesAndGlobals) {
    // Three objects: a.html, g.js and b.js. The "@" line makes an ordinary item as well as a
    // global, while c.css is only named as a dependency and gets no item. "- c.css " loses the
    // spaces around its name.
    OFWebViewManifestData* d = parseManifest("a.html 111\n-b.js\n- c.css \n@g.js 222\nb.js 333\n");
    EXPECT_EQ(d->objects().size(), 3u);
    EXPECT_EQ(d->itemForPath("a.html")->serverHash(), "111");
    EXPECT_EQ(deps(d, "a.html"), (std::set<std::string>{"b.js", "c.css"}));
    EXPECT_EQ(deps(d, "g.js"), std::set<std::string>{});
    EXPECT_EQ(deps(d, "b.js"), std::set<std::string>{});
    EXPECT_EQ(d->globalObjects(), std::set<std::string>{"g.js"});
    EXPECT_EQ(d->itemForPath("c.css"), nullptr);
    EXPECT_NE(d->itemForPath("a.html")->description().find("a.html 111"), std::string::npos);
}

TEST(OFWebViewManifestData, LinesReadByTheirFirstCharacter) {
    Logged log;
    OFWebViewManifestData* d = parseManifest(
        "# a comment\n"
        "\n"
        "   \t  \n"
        "\tpage.html   h1\t\n"   // trimmed of spaces and tabs, but split at single spaces: an error
        "page.html h1\n"
        "-dep.js\n"
        "broken  line\n"         // two spaces: an error; the next "-" still belongs to page.html
        "-after.js\n"
        "three parts here\n"
        "nospace\n"
        "twice.js old\n"
        "twice.js new\n"
        "@ \n");
    EXPECT_EQ(deps(d, "page.html"), (std::set<std::string>{"dep.js", "after.js"}));
    // A repeated path keeps one item, with the later hash. Together with page.html that makes the
    // two objects counted below; "@ " names nothing and adds neither an item nor a global.
    EXPECT_EQ(d->itemForPath("twice.js")->serverHash(), "new");
    EXPECT_EQ(d->objects().size(), 2u);
    EXPECT_TRUE(d->globalObjects().empty());
    for (const char* bad : {"Manifest sytax error broken  line:", "Manifest sytax error three parts here:",
                            "Manifest sytax error nospace:", "Manifest sytax error \tpage.html   h1\t:"})
        EXPECT_TRUE(log.capture.contains(bad)) << bad;
}

TEST(OFWebViewManifestData, CarriageReturnsStayInTheHash) {
    // Only "\n" ends a line, and "\r" is not trimmed as spaces and tabs are. The dependency
    // "b.js\r" therefore no longer equals the path "b.js" of the item it was meant for.
    OFWebViewManifestData* d = parseManifest("a.html 111\r\n-b.js\r\nb.js 222\r\n");
    EXPECT_EQ(d->itemForPath("a.html")->serverHash(), "111\r");
    EXPECT_EQ(d->itemForPath("b.js")->serverHash(), "222\r");
    EXPECT_EQ(deps(d, "a.html"), std::set<std::string>{"b.js\r"});
}

TEST(OFWebViewManifestData, DependencyBeforeAnyItemIsLoggedAndSkipped) {
    Logged log;
    OFWebViewManifestData* d = parseManifest("-x\nfirst.html h\n");
    EXPECT_TRUE(log.capture.contains("Manifest syntax error: dependency without an item: -x"));
    // The early dependency is dropped, not saved up for the next item.
    EXPECT_EQ(deps(d, "first.html"), std::set<std::string>{});
}

TEST(OFWebViewManifestData, PathsLeavingTheCacheAreRefused) {
    Logged log;
    // "a/../../x" starts inside the cache but goes one level down and two up, so looking at the
    // first part alone would let it through. Backslashes count as separators too.
    OFWebViewManifestData* d = parseManifest(
        "../escape.html h\n"
        "/etc/absolute h\n"
        "a/../../x h\n"
        "..\\win h\n"
        "\\\\server\\share h\n"
        "@../global.js h\n"
        "ok/deep/file.js h\n"
        "-ok.css\n");
    EXPECT_EQ(d->objects().size(), 1u);
    EXPECT_NE(d->itemForPath("ok/deep/file.js"), nullptr);
    // The refused lines do not take the dependency.
    EXPECT_EQ(deps(d, "ok/deep/file.js"), std::set<std::string>{"ok.css"});
    EXPECT_TRUE(d->globalObjects().empty());
    EXPECT_TRUE(log.capture.contains("Manifest sytax error ../escape.html h:"));
    EXPECT_TRUE(log.capture.contains("Manifest sytax error @../global.js h:"));
}

// This clock counts the calling thread alone, so it measures the parse only as long as
// populateWithData works on the caller's thread.
static double manifestDataThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(OFWebViewManifestData, LargeManifestParsesInLinearTime) {
    std::string text;
    // Each pass adds an item and one dependency, 400000 lines in all. Searching all earlier items
    // for every new one would take about 20 billion comparisons, which is what the generous limit
    // below is there to catch.
    for (int i = 0; i < 200000; ++i) text += "p" + std::to_string(i) + ".js 0123456789abcdef0123456789abcdef01234567\n-x.css\n";
    // The parse's own processor time, which a busy machine does not stretch.
    const double start = manifestDataThreadSeconds();
    OFWebViewManifestData* d = parseManifest(text);
    double seconds = manifestDataThreadSeconds() - start;
    EXPECT_EQ(d->objects().size(), 200000u);
    EXPECT_LT(seconds, 20.0);
}
