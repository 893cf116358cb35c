// What an update run takes into the cache: only the bytes the manifest names,
// from an archive no larger than what was asked for, and its log lines give
// no credential away.
#include "WebViewCacheFixture.h"

#include "Foundation/NSLog.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "OFLogging.h"

namespace fs = std::filesystem;

TEST_F(WebViewCacheTest, AnArchivedCopyThatIsNotTheManifestsIsFetchedSingly) {
    serve({{"ok.js", "ok"}, {"page.html", "new page"}});
    // The error page sits in the archive under the right name, so only its hash gives it away. The
    // server's single copy is still "new page", which is why page.html is fetched once and ok.js
    // not at all.
    server.setZipOverride({{"ok.js", "ok"}, {"page.html", "<h1>502 Bad Gateway</h1>"}});
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_EQ(server.fileHits("ok.js"), 0);
    EXPECT_EQ(server.fileHits("page.html"), 1);
    EXPECT_EQ(read(root() + "/page.html"), "new page");
    EXPECT_EQ(localManifest()->stringForKey("page.html"), WebUITestServer::sha1Hex("new page"));
    EXPECT_EQ(localManifest()->stringForKey("ok.js"), WebUITestServer::sha1Hex("ok"));
}

TEST_F(WebViewCacheTest, BytesThatAreNotTheManifestsAreRecordedFailedAndFetchedAgain) {
    seed({{"page.html", "old page"}});
    // An error page served with 200, in the archive and singly.
    server.setFile("page.html", "<h1>502 Bad Gateway</h1>");
    server.setFile("ok.js", "ok");
    // The manifest is written by hand because serve would name the hash of the bytes it serves.
    // Here it promises "new page" while both routes deliver the error page.
    server.setManifest("ok.js " + WebUITestServer::sha1Hex("ok") + "\npage.html " +
                       WebUITestServer::sha1Hex("new page") + "\n");
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_EQ(server.fileHits("page.html"), 1);
    EXPECT_EQ(read(root() + "/page.html"), "old page");
    // "FAILED" can't equal a SHA-1 in hex, so the next run sees the file as out of date and asks
    // for it again. Until then the old page stays usable on disk.
    EXPECT_EQ(localManifest()->stringForKey("page.html"), "FAILED");
    EXPECT_EQ(localManifest()->stringForKey("ok.js"), WebUITestServer::sha1Hex("ok"));

    server.setFile("page.html", "new page");
    ASSERT_TRUE(run(newLoader()));
    // Only the failed path is asked for; ok.js already matches its recorded hash.
    EXPECT_EQ(server.lastZipPaths(), (std::vector<std::string>{"page.html"}));
    EXPECT_EQ(read(root() + "/page.html"), "new page");
    EXPECT_EQ(localManifest()->stringForKey("page.html"), WebUITestServer::sha1Hex("new page"));
}

TEST_F(WebViewCacheTest, TheUpdatesUnpackIsBoundedByWhatItAskedFor) {
    // Two ways to be too large when one file was asked for: 40 extra entries of one byte, or a
    // single extra entry of 33 MiB (33 << 20 = 34603008 bytes).
    std::vector<std::pair<std::string, std::string>> manyEntries, manyBytes;
    for (int n = 0; n < 40; ++n) manyEntries.emplace_back("junk/" + std::to_string(n), "j");
    // One asked-for file may be as large as a single download; this is more.
    manyBytes.emplace_back("zeros", std::string(33u << 20, '\0'));
    // The server's hit counter carries on from one pass to the next, so a/x.js has been fetched
    // once after the first pass and twice after the second.
    int round = 0;
    for (const auto* extra : {&manyEntries, &manyBytes}) {
        SCOPED_TRACE(extra == &manyEntries ? "entries" : "bytes");
        ++round;
        serve({{"a/x.js", "x"}});
        std::vector<std::pair<std::string, std::string>> entries = {{"a/x.js", "x"}};
        entries.insert(entries.end(), extra->begin(), extra->end());
        server.setZipOverride(entries);
        // Without this the second pass would find a/x.js and its hash from the first, and have
        // nothing to fetch.
        fs::remove_all(root());
        OFWebViewCacheLoader* l = newLoader();
        ASSERT_TRUE(run(l));
        // The archive was refused whole; the file came singly.
        EXPECT_EQ(server.fileHits("a/x.js"), round);
        EXPECT_EQ(read(root() + "/a/x.js"), "x");
        EXPECT_EQ(localManifest()->stringForKey("a/x.js"), WebUITestServer::sha1Hex("x"));
        EXPECT_FALSE(fs::exists(root() + "/junk"));
        EXPECT_FALSE(fs::exists(root() + "/zeros"));
        EXPECT_FALSE(fs::exists(OFWebViewCacheLoader::extractionPath()));
    }
}

TEST_F(WebViewCacheTest, TheUpdatesLogLinesMaskCredentials) {
    // The logging level and the cookie storage are shared by the whole program, so both are put
    // back even when an assertion ends the test early.
    struct Diagnostics {
        Diagnostics() { OFLogging::setLoggingLevel(kOFLogRankDiagnostic); }
        ~Diagnostics() {
            OFLogging::setLoggingLevel(0);
            NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
        }
    } diagnostics;
    NSLogCapture log;
    // This cookie is for the request side, the headers below for the reply side. Each secret value
    // contains "SECRET", so one search covers them all.
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(
        NSHTTPCookie::cookieFromSetCookieValue("session=SECRET-JAR; Path=/", "127.0.0.1", "/"));
    server.addReplyHeader("Set-Cookie", "session=SECRET-SET; Path=/");
    // The lower-case name checks that masking does not depend on how a header is written.
    server.addReplyHeader("authorization", "Bearer SECRET-AUTH");
    server.addReplyHeader("X-OF-Signature", "SECRET-SIGNATURE");
    server.addReplyHeader("X-Served-By", "plain-value");
    serve({{"a.js", "a"}});
    ASSERT_TRUE(run(newLoader()));
    // Shows that the request was logged at all; with an empty log the search for "SECRET" would
    // pass without proving anything. The plain header shows in the same way that reply headers are
    // logged and not simply left out.
    ASSERT_TRUE(log.contains("OFWebViewZipLoaderHelper Request Started"));
    EXPECT_TRUE(log.contains("plain-value"));
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}
