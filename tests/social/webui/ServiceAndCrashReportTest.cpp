/*
 * Takes the manifest service, its cache loader and the crash reporter through start, update, reset
 * and shutdown, against test servers and a real cache folder. initializeService makes the service
 * and its loader, updateToManifest starts a run, and shutdownService takes both away. The service
 * is shared by the whole program, so tests that call initializeService themselves also shut it
 * down, and others leave that to ServiceLife. Runs end at a later time, so the tests wait on the
 * loader's run counters before they read the folder. The reporter tests follow damaged files from
 * sha1Errors through the alert to the reset.
 */
#include "WebViewCacheFixture.h"

#include "../session/SessionTestSupport.h"

#include "OFWebUICrashReporter.h"
#include "OFWebUICrashReporterDelegate.h"
#include "OFWebViewManifestService.h"
#include "UIKit/UIAlertView.h"

namespace fs = std::filesystem;

namespace {

// Counts the calls, so a test can tell a single notice from none or a repeated one.
class Finished : public OFWebUICrashReporterDelegate {
public:
    void crashReporterFinished() override { ++times; }
    int times = 0;
};

// The service's life inside one test.
struct ServiceLife {
    ServiceLife() { OFWebViewManifestService::initializeService(); }
    // Lets started runs end first, so that shutdown does not cut one off. The loader may already
    // be gone if the test shut the service down itself. The result of the wait is not used:
    // shutdown follows even when it times out.
    ~ServiceLife() {
        if (OFWebViewCacheLoader* l = OFWebViewManifestService::loader())
            httptest::spinUntil([&] { return l->runsFinished() == l->runsStarted(); }, 30);
        OFWebViewManifestService::shutdownService();
    }
};

// The crash reporter's question among the visible alerts: other tests of
// this program may leave theirs up (assertion reports, provider errors).
std::vector<UIAlertView*> crashAlerts() {
    std::vector<UIAlertView*> found;
    for (UIAlertView* a : UIAlertView::visibleAlerts())
        if (a->title() == "Rivor initialization failed") found.push_back(a);
    return found;
}

}  // namespace

TEST_F(WebViewCacheTest, ServiceShutdownThenInitializeMakesANewServiceAndLoader) {
    seed({{"tabbar/TabBar.plist", "<plist/>"}});
    // Set while no service exists; the loader made by the next initializeService must still get
    // the name, as checked below.
    OFWebViewManifestService::setManifestApplication("birdgame");
    // Held beyond the block on purpose. If the first loader were freed, the second could be given
    // the same address, and comparing the two pointers would prove nothing.
    Ref<OFWebViewCacheLoader> firstLoader;
    {
        ServiceLife life;
        OFWebViewManifestService::initializeService();  // a second call does nothing
        firstLoader = OFWebViewManifestService::loader();
        ASSERT_TRUE(OFWebViewManifestService::sharedInstance() && firstLoader);
        EXPECT_EQ(OFWebViewManifestService::rootPath(), root());
        EXPECT_EQ(firstLoader->manifestApplication(), "birdgame");
        firstLoader->waitForSeeding();
        // A seeded file is valid, since it can be shown, but it does not count as loaded before an
        // update has run.
        EXPECT_TRUE(OFWebViewManifestService::isPathValid("tabbar/TabBar.plist"));
        EXPECT_FALSE(OFWebViewManifestService::isPathLoaded("tabbar/TabBar.plist"));
    }
    // Without a service the static calls still answer, with null, false or an empty string, so
    // callers need no check of their own.
    EXPECT_EQ(OFWebViewManifestService::sharedInstance(), nullptr);
    EXPECT_EQ(OFWebViewManifestService::loader(), nullptr);
    EXPECT_FALSE(OFWebViewManifestService::isPathValid("tabbar/TabBar.plist"));
    EXPECT_EQ(OFWebViewManifestService::rootPath(), "");
    {
        ServiceLife life;
        EXPECT_NE(OFWebViewManifestService::sharedInstance(), nullptr);
        EXPECT_NE(OFWebViewManifestService::loader(), firstLoader.get());
        // The application name went with the old service.
        EXPECT_EQ(OFWebViewManifestService::loader()->manifestApplication(), "gamefeed");

        // startOver replaces the loader and runs an update.
        serve({{"tabbar/TabBar.plist", "<plist>new</plist>"}});
        OFWebViewCacheLoader* before = OFWebViewManifestService::loader();
        OFWebViewManifestService::startOver();
        // Must be asked for again, since startOver put a new loader in place. Its run counter
        // starts at zero, which is why the wait below is for exactly 1.
        OFWebViewCacheLoader* after = OFWebViewManifestService::loader();
        EXPECT_NE(after, before);
        ASSERT_TRUE(httptest::spinUntil([&] { return after->runsFinished() == 1; }));
        EXPECT_EQ(read(root() + "/tabbar/TabBar.plist"), "<plist>new</plist>");
    }
}

TEST_F(WebViewCacheTest, StillHeldServiceIsReportedAtShutdown) {
    OFLogging::setLoggingLevel(100);
    NSLogCapture log;
    OFWebViewManifestService::initializeService();
    // This extra reference is what shutdown finds outstanding and reports.
    Ref<OFWebViewManifestService> held(OFWebViewManifestService::sharedInstance());
    OFWebViewManifestService::loader()->waitForSeeding();
    ASSERT_TRUE(OFWebViewManifestService::isPathValid("tabbar/TabBar.plist"));
    OFWebViewManifestService::shutdownService();
    EXPECT_TRUE(log.contains("OFWebViewManifestService has outstanding references during shutdown!"));
    // The service lives on in the screen that holds it, its stopped cache does not.
    EXPECT_EQ(OFWebViewManifestService::loader(), nullptr);
    EXPECT_FALSE(OFWebViewManifestService::isPathValid("tabbar/TabBar.plist"));
    EXPECT_EQ(OFWebViewManifestService::rootPath(), "");
    held = nullptr;
    OFLogging::setLoggingLevel(0);
}

TEST_F(WebViewCacheTest, AScreenHoldingTheLoaderAfterShutdownIsToldNoPageIsThere) {
    serve({{"tabbar/TabBar.plist", "<plist/>"}});
    OFWebViewManifestService::initializeService();
    // Keeps the loader alive past shutdown, as a screen would. The checks before shutdown show the
    // path valid and loaded, so the false answers after it come from the shutdown and not from a
    // page that never arrived.
    Ref<OFWebViewCacheLoader> held(OFWebViewManifestService::loader());
    OFWebViewManifestService::updateToManifest();
    ASSERT_TRUE(httptest::spinUntil([&] { return held->runsFinished() == 1; }));
    ASSERT_TRUE(held->isPathValid("tabbar/TabBar.plist"));
    ASSERT_TRUE(held->isPathLoaded("tabbar/TabBar.plist"));
    OFWebViewManifestService::shutdownService();
    EXPECT_FALSE(held->isPathValid("tabbar/TabBar.plist"));
    EXPECT_FALSE(held->isPathLoaded("tabbar/TabBar.plist"));
    // Not kept waiting for a word that never comes, nor told the page is there.
    auto* waiter = NSCreate<PageWaiter>();
    EXPECT_FALSE(held->trackPath("tabbar/TabBar.plist", waiter));
    // Runs what is already queued for the main thread, so a count of 0 means that no notice was
    // sent, not that one is still waiting.
    drainMain();
    EXPECT_EQ(waiter->count("tabbar/TabBar.plist"), 0);
    // Only the reference from NSCreate is left: a refused trackPath does not hold on to the
    // waiter.
    EXPECT_EQ(waiter->retainCount(), 1u);
}

TEST_F(WebViewCacheTest, ResetRestoresTheSeedAndForgetsTheDate) {
    seed({{"index.html", "seed page"}});
    serve({{"index.html", "server page"}, {"extra.js", "extra"}}, "Sun, 13 Dec 2026 09:00:00 GMT");
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_EQ(read(root() + "/index.html"), "server page");
    EXPECT_EQ(storedDate(), "Sun, 13 Dec 2026 09:00:00 GMT");

    l->resetToSeed();
    EXPECT_TRUE(l->abortedByReset());
    EXPECT_EQ(read(root() + "/index.html"), "seed page");
    EXPECT_EQ(localManifest()->stringForKey("index.html"), WebUITestServer::sha1Hex("seed page"));
    // extra.js is out of the manifest though its file stays on disk, so the manifest describes the
    // seed alone.
    EXPECT_EQ(localManifest()->count(), 1u);
    EXPECT_TRUE(fs::exists(root() + "/extra.js"));  // files the seed lacks stay
    EXPECT_EQ(storedDate(), "");
    EXPECT_EQ(l->modifiedDate(), "");
    // Paths are loaded at once after a reset: nothing is pending.
    EXPECT_TRUE(l->isPathLoaded("index.html"));

    // The next loader fetches in full instead of getting 304.
    OFWebViewCacheLoader* next = newLoader();
    ASSERT_TRUE(run(next));
    // Had the date survived the reset, the server could answer 304 and the cache would be stuck
    // with the seed page.
    EXPECT_EQ(server.lastIfModifiedSince(), "");
    EXPECT_EQ(read(root() + "/index.html"), "server page");
}

TEST_F(WebViewCacheTest, ResetDuringSingleDownloadsStopsTheRunWithoutWriting) {
    serve({{"one.js", "1"}, {"two.js", "2"}, {"three.js", "3"}, {"four.js", "4"}, {"five.js", "5"}, {"six.js", "6"}});
    // With the archive request failing, the run falls back to fetching files one at a time, and
    // the hold keeps those downloads open while the test resets.
    server.setFault("assets", WebUITestServer::Fault::Status, 500);
    server.holdSingleDownloads(true);
    OFWebViewCacheLoader* l = newLoader();
    l->getServerManifest();
    // Six files are wanted but only four downloads are open at once; the other two wait for a free
    // place.
    ASSERT_TRUE(httptest::spinUntil([&] { return server.singlesInFlight() == 4; }));
    l->resetToSeed();
    server.holdSingleDownloads(false);
    ASSERT_TRUE(httptest::spinUntil([&] { return l->runsFinished() == 1; }));
    // Still four after the hold is lifted: the two waiting files were never asked for. The four
    // open downloads were answered after the reset, and the checks below show that their bytes
    // were not written.
    EXPECT_EQ(server.singleDownloads(), 4);
    EXPECT_EQ(l->manifestWrites(), 0);
    EXPECT_EQ(l->helpersInFlight(), 0u);
    EXPECT_EQ(localManifest(), nullptr);  // no seed here: the reset left no manifest
    for (const char* f : {"one.js", "two.js", "three.js", "four.js"}) EXPECT_FALSE(fs::exists(root() + "/" + f)) << f;
}

TEST_F(WebViewCacheTest, TamperedFilesAreListedAndDecliningTheReportStillResets) {
    serve({{"a.html", "page a"}, {"js/b.js", "script b"}, {"c.css", "style c"}});
    OFWebViewManifestService::initializeService();
    OFWebViewCacheLoader* l = OFWebViewManifestService::loader();
    l->waitForSeeding();
    // Taken before the update, so that a run which had already finished can't satisfy the wait
    // below.
    int before = l->runsFinished();
    OFWebViewManifestService::updateToManifest();
    ASSERT_TRUE(httptest::spinUntil([&] { return l->runsFinished() > before; }));
    EXPECT_TRUE(OFWebViewManifestService::sha1Errors().empty());

    // Two kinds of damage, changed bytes and a missing file. Both must be listed, while the
    // untouched a.html must not.
    write(root() + "/js/b.js", "tampered");
    fs::remove(root() + "/c.css");
    EXPECT_EQ(OFWebViewManifestService::sha1Errors(), (std::vector<std::string>{"c.css", "js/b.js"}));

    // The reporter is given a plain pointer to this object, so it has to stay in scope until the
    // alert has been answered.
    Finished finished;
    auto* reporter = NSMakeAutoreleased<OFWebUICrashReporter>([&](auto* r) { return r->initWithDelegate(&finished); });
    ASSERT_NE(reporter, nullptr);
    ASSERT_EQ(crashAlerts().size(), 1u);
    UIAlertView* alert = crashAlerts()[0];
    EXPECT_EQ(alert->message(), "Unable to display the screen. Send crash information to Rivor?");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"No", "Yes"}));
    // Index 0 is "No". Declining skips only the report: the delegate is still told once and the
    // cache is still reset.
    ASSERT_TRUE(alert->tapButtonAtIndex(0));
    EXPECT_EQ(finished.times, 1);
    // The cache went back to its seed (here: none, so no manifest).
    EXPECT_TRUE(l->abortedByReset());
    EXPECT_EQ(localManifest(), nullptr);
    EXPECT_TRUE(OFWebViewManifestService::sha1Errors().empty());

    // A recorded path that would leave the cache is never read, and counts as bad.
    NSMutableDictionary* m = NSMutableDictionary::dictionary();
    m->setObject(NSString::stringWithString(WebUITestServer::sha1Hex("")), "../../outside");
    // The manifest parser refuses paths like this one, so the test writes the stored manifest by
    // hand to get it there.
    m->writeToFile(root() + "/manifest.plist", true);
    EXPECT_EQ(OFWebViewManifestService::sha1Errors(), std::vector<std::string>{"../../outside"});
    OFWebViewManifestService::shutdownService();
}

// The report on the social network's server, signed, one field per path.
TEST(WebUICrashReport, TamperedPathsReachTheServerOneFieldEach) {
    sessiontest::ClientAndServer c;
    c.start();  // the start-up makes the manifest service and its loader
    OFWebViewCacheLoader* l = OFWebViewManifestService::loader();
    ASSERT_NE(l, nullptr);
    l->waitForSeeding();
    // A start-up run still going could replace the files and the manifest written below.
    ASSERT_TRUE(httptest::spinUntil([&] { return l->runsFinished() == l->runsStarted(); }));
    std::string root = OFWebViewManifestService::rootPath();
    NSMutableDictionary* manifest = NSMutableDictionary::dictionary();
    // The manifest first records the right hash for all three files, and two of them are damaged
    // afterwards. a.html stays intact and must not turn up in the report.
    for (const char* path : {"a.html", "c.css", "js/b.js"}) {
        WebViewCacheTest::write(root + "/" + path, std::string("content of ") + path);
        manifest->setObject(NSString::stringWithString(WebUITestServer::sha1Hex(std::string("content of ") + path)), path);
    }
    manifest->writeToFile(root + "/manifest.plist", true);
    WebViewCacheTest::write(root + "/js/b.js", "tampered");
    fs::remove(root + "/c.css");

    Finished finished;
    NSMakeAutoreleased<OFWebUICrashReporter>([&](auto* r) { return r->initWithDelegate(&finished); });
    ASSERT_EQ(crashAlerts().size(), 1u);
    ASSERT_TRUE(crashAlerts()[0]->tapButtonAtIndex(1));
    // The delegate is told as soon as the button is tapped, before the wait for the request, so a
    // screen is not held up by the server.
    EXPECT_EQ(finished.times, 1);
    ASSERT_TRUE(httptest::spinUntil([&] { return c.server.requestsTo("/webui/crash_report").size() == 1; }));
    SocialTestServer::LoggedRequest report = c.server.requestsTo("/webui/crash_report")[0];
    EXPECT_TRUE(report.verified) << report.refusal;
    std::vector<std::string> sent;
    for (const auto& [name, value] : report.parameters) {
        EXPECT_EQ(name, "bad_sha1[]");
        sent.push_back(value);
    }
    // Sorted because the order of the fields is not part of what is checked.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"c.css", "js/b.js"}));
    // And the cache was reset.
    EXPECT_FALSE(fs::exists(root + "/manifest.plist"));
}

TEST_F(WebViewCacheTest, TheShippedSeedMatchesItsManifest) {
    // Must come before initializeService, because seeding reads from the main bundle. The seed is
    // then the one in the source tree instead of one made up by the test.
    NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
    OFWebViewManifestService::initializeService();
    OFWebViewManifestService::loader()->waitForSeeding();
    NSDictionary* manifest = localManifest();
    ASSERT_NE(manifest, nullptr);
    // These paths are spot checks that the seed is really there; without them, the empty
    // sha1Errors below could also come from an empty manifest.
    for (const char* path : {"index.html", "gamefeed/ios/config.json", "hdr_mdpi.png", "hdr_udpi.png"}) {
        EXPECT_TRUE(manifest->containsKey(path)) << path;
        EXPECT_TRUE(fs::exists(root() + "/" + path)) << path;
    }
    EXPECT_TRUE(OFWebViewManifestService::sha1Errors().empty());
    OFWebViewManifestService::shutdownService();
}

TEST_F(WebViewCacheTest, ShutdownDuringARunLeavesTheFolderAlone) {
    serve({{"one.js", "1"}, {"two.js", "2"}, {"three.js", "3"}});
    server.setFault("assets", WebUITestServer::Fault::Status, 500);
    server.holdSingleDownloads(true);
    OFWebViewManifestService::initializeService();
    // The service lets go of the loader at shutdown, and the test still has to read its counters
    // after that.
    Ref<OFWebViewCacheLoader> l(OFWebViewManifestService::loader());
    OFWebViewManifestService::updateToManifest();
    // Three files fit within the four downloads allowed at once, so all of them are open when the
    // service shuts down.
    ASSERT_TRUE(httptest::spinUntil([&] { return server.singlesInFlight() == 3; }));
    OFWebViewManifestService::shutdownService();
    EXPECT_TRUE(l->stopped());
    // Only now do the replies reach the stopped loader. It must still finish its run and let its
    // helpers go, but write neither a file nor a manifest.
    server.holdSingleDownloads(false);
    ASSERT_TRUE(httptest::spinUntil([&] { return l->runsFinished() == 1; }));
    EXPECT_EQ(l->helpersInFlight(), 0u);
    EXPECT_EQ(l->manifestWrites(), 0);
    EXPECT_TRUE(fs::is_empty(root()));
}
