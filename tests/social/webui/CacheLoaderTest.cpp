/*
 * Runs the web view cache loader against a local test server and judges it by the files on disk,
 * the local manifest and the server's own counters. A new loader copies the seed folder if there
 * is no manifest yet. A run then fetches the server's manifest, compares it with the local one,
 * and gets the differing files as one archive, or singly where the archive fails. Pages tracked in
 * the meantime are told when they are ready. Making another loader in the same test stands for a
 * restart, since it begins with what the last one left on disk.
 */
#include "WebViewCacheFixture.h"

#include "UIKit/UIDevice.h"

NS_IMPLEMENT_CLASS(PageWaiter, NSObject)

namespace fs = std::filesystem;

TEST_F(WebViewCacheTest, SeedingCopiesTheSeedOnceWithItsManifest) {
    // The length is given because the content holds a zero byte, at which a plain literal would be
    // cut; the copy has to be exact for binary files too.
    seed({{"index.html", "<p>seed</p>"}, {"js/app.js", "seed js"}, {"hdr_mdpi.png", std::string("\x89PNG\0\1", 6)}});
    OFWebViewCacheLoader* first = newLoader();
    EXPECT_TRUE(first->defaultCopied());
    EXPECT_EQ(first->rootPath(), root());
    EXPECT_EQ(read(root() + "/js/app.js"), "seed js");
    EXPECT_EQ(read(root() + "/hdr_mdpi.png"), std::string("\x89PNG\0\1", 6));
    ASSERT_NE(localManifest(), nullptr);
    EXPECT_EQ(localManifest()->stringForKey("index.html"), WebUITestServer::sha1Hex("<p>seed</p>"));

    // A second loader finds the manifest and leaves the folder as it is.
    write(root() + "/js/app.js", "updated since");
    // One file changed and one removed: copying the seed a second time would undo either, so both
    // are checked.
    fs::remove(root() + "/index.html");
    newLoader();
    EXPECT_EQ(read(root() + "/js/app.js"), "updated since");
    EXPECT_FALSE(fs::exists(root() + "/index.html"));
}

TEST_F(WebViewCacheTest, WithoutASeedTheRootIsEmptyAndTheFirstRunFetchesEverything) {
    OFWebViewCacheLoader* l = newLoader();
    EXPECT_TRUE(fs::is_directory(root()));
    EXPECT_TRUE(fs::is_empty(root()));
    serve({{"a.html", "A"}, {"b/c.js", "C"}});
    ASSERT_TRUE(run(l));
    EXPECT_EQ(read(root() + "/a.html"), "A");
    EXPECT_EQ(read(root() + "/b/c.js"), "C");
    // With no local manifest every listed file differs, so both are asked for in the one archive
    // request.
    EXPECT_EQ(server.lastZipPaths(), (std::vector<std::string>{"a.html", "b/c.js"}));
}

TEST_F(WebViewCacheTest, BeforeAnyRunPathsAreValidButNotLoadedAndScreensWait) {
    seed({{"a.html", "A"}});
    OFWebViewCacheLoader* l = newLoader();
    auto* waiter = NSCreate<PageWaiter>();
    // Before a manifest has been fetched the loader cannot tell listed paths from others, so even
    // an unknown or empty path counts as valid, and none as loaded.
    for (const char* path : {"a.html", "unknown.html", ""}) {
        EXPECT_TRUE(l->isPathValid(path)) << path;
        EXPECT_FALSE(l->isPathLoaded(path)) << path;
    }
    // True means the page has to wait and will be told later.
    EXPECT_TRUE(l->trackPath("a.html", waiter));
    // Lets queued main-thread work run, so a notice sent too early would show up in the check
    // below.
    drainMain();
    EXPECT_TRUE(waiter->ready.empty());
}

// A failed manifest fetch must not lock the user out: the run still ends, and the pages are served
// from what the cache holds. In the unchanged case the server's manifest equals the seed's, so
// there is nothing to download either.
TEST_F(WebViewCacheTest, AfterARunWithoutChangesOrWithAFailedFetchEveryPathIsLoaded) {
    struct Case {
        const char* name;
        WebUITestServer::Fault fault;
        int status;
    } cases[] = {{"unchanged", WebUITestServer::Fault::None, 0},
                 {"500", WebUITestServer::Fault::Status, 500},
                 {"404", WebUITestServer::Fault::Status, 404},
                 {"dropped", WebUITestServer::Fault::Drop, 0}};
    seed({{"a.html", "A"}, {"b.js", "B"}});
    serve({{"a.html", "A"}, {"b.js", "B"}});
    for (const Case& c : cases) {
        // The server keeps a fault until it is cleared or replaced, so each round sets its own
        // state.
        if (c.fault == WebUITestServer::Fault::None) server.clearFault("manifest");
        else server.setFault("manifest", c.fault, c.status);
        OFWebViewCacheLoader* l = newLoader();
        auto* early = NSCreate<PageWaiter>();
        EXPECT_TRUE(l->trackPath("a.html", early));
        ASSERT_TRUE(run(l)) << c.name;
        drainMain();
        // The screen that waited is released by the run.
        EXPECT_EQ(early->count("a.html"), 1) << c.name;
        // Counts calls made off the main thread; page callbacks belong on it.
        EXPECT_EQ(early->offMain, 0);
        auto* late = NSCreate<PageWaiter>();
        for (const char* path : {"a.html", "b.js", "never-listed.html"}) {
            EXPECT_TRUE(l->isPathValid(path)) << c.name << path;
            EXPECT_TRUE(l->isPathLoaded(path)) << c.name << path;
        }
        // False means no waiting is needed; the page is still told it is ready, through the main
        // loop.
        EXPECT_FALSE(l->trackPath("b.js", late)) << c.name;
        drainMain();
        EXPECT_EQ(late->ready, std::vector<std::string>{"b.js"}) << c.name;
        EXPECT_EQ(server.zipHits(), 0) << c.name;
        EXPECT_EQ(server.singleDownloads(), 0) << c.name;
    }
}

TEST_F(WebViewCacheTest, ManifestAddressNamesApplicationAndScreenDensity) {
    struct Case {
        const char* profile;
        const char* application;
        const char* path;
    } cases[] = {{"iphone", "", "/webui/manifest/ios.gamefeed.mdpi"},
                 {"iphone-retina", "mygame", "/webui/manifest/ios.mygame.udpi"}};
    std::string saved = UIDevice::profile().name;
    for (const Case& c : cases) {
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        // Points at the last four characters of the path, "mdpi" or "udpi", which are the density
        // name.
        EXPECT_EQ(OFWebViewCacheLoader::dpiName(), c.path + std::string(c.path).size() - 4);
        OFWebViewCacheLoader* l = newLoader(c.application);
        ASSERT_TRUE(run(l));
        EXPECT_EQ(server.lastManifestPath(), c.path);
    }
    UIDevice::selectProfile(saved);
}

TEST_F(WebViewCacheTest, FirstRunInstallsEverythingFromOneArchiveWithOneManifestWrite) {
    std::map<std::string, std::string> files = {
        {"index.html", "<html>"}, {"js/app.js", "app"}, {"css/site.css", "body{}"}, {"img/hdr.png", std::string(3000, 'p')}};
    serve(files, "Sat, 12 Dec 2026 10:00:00 GMT");
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_EQ(server.zipHits(), 1);
    EXPECT_EQ(server.singleDownloads(), 0);
    // The manifest is written once for the whole archive, not once for each of the four files.
    EXPECT_EQ(l->manifestWrites(), 1);
    NSDictionary* manifest = localManifest();
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->count(), files.size());
    for (const auto& [path, content] : files) {
        EXPECT_EQ(read(root() + "/" + path), content) << path;
        EXPECT_EQ(manifest->stringForKey(path), WebUITestServer::sha1Hex(content)) << path;
    }
    EXPECT_EQ(storedDate(), "Sat, 12 Dec 2026 10:00:00 GMT");
    // The temporary archive and extraction folder are gone.
    EXPECT_FALSE(fs::exists(OFWebViewCacheLoader::temporaryArchivePath()));
    EXPECT_FALSE(fs::exists(OFWebViewCacheLoader::extractionPath()));

    // The next loader sends the date back and the 304 changes nothing.
    OFWebViewCacheLoader* next = newLoader();
    ASSERT_TRUE(run(next));
    EXPECT_EQ(server.lastIfModifiedSince(), "Sat, 12 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(server.zipHits(), 1);
    EXPECT_EQ(server.singleDownloads(), 0);
    EXPECT_EQ(next->manifestWrites(), 0);
    EXPECT_EQ(storedDate(), "Sat, 12 Dec 2026 10:00:00 GMT");
    EXPECT_TRUE(localManifest()->isEqualToDictionary(manifest));
}

TEST_F(WebViewCacheTest, WithoutTheArchiveFilesComeSinglyNeverMoreThanFourAtOnce) {
    std::map<std::string, std::string> files;
    for (int i = 1; i <= 5; ++i) files["f" + std::to_string(i) + ".js"] = "content " + std::to_string(i);
    serve(files);
    // Failing the archive endpoint forces each file to be fetched by itself.
    server.setFault("assets", WebUITestServer::Fault::Status, 500);
    // Held requests stay open, which lets the test count how many run at the same time.
    server.holdSingleDownloads(true);
    OFWebViewCacheLoader* l = newLoader();
    // Starts the run without waiting for its end, which could not come while the downloads are
    // held.
    l->getServerManifest();
    ASSERT_TRUE(httptest::spinUntil([&] { return server.singlesInFlight() == 4; }));
    // Four start; the fifth waits for a free slot.
    NSThread::sleepForTimeInterval(0.3);
    EXPECT_EQ(server.singleDownloads(), 4);
    EXPECT_EQ(l->helpersInFlight(), 4u);
    // Ending one download frees one slot, and the waiting fifth file has to take it.
    server.releaseOneSingleDownload();
    ASSERT_TRUE(httptest::spinUntil([&] { return server.singleDownloads() == 5; }));
    server.holdSingleDownloads(false);
    ASSERT_TRUE(httptest::spinUntil([&] { return l->runsFinished() == 1; }));
    EXPECT_EQ(l->mostHelpersAtOnce(), 4u);
    EXPECT_LE(server.mostSinglesAtOnce(), 4);
    EXPECT_EQ(l->manifestWrites(), 1);
    for (const auto& [path, content] : files) {
        EXPECT_EQ(read(root() + "/" + path), content);
        EXPECT_EQ(localManifest()->stringForKey(path), WebUITestServer::sha1Hex(content));
    }
}

TEST_F(WebViewCacheTest, ZipEndpointFaultsFallBackToSingleDownloads) {
    struct Case {
        const char* name;
        WebUITestServer::Fault fault;
        int status;
    } cases[] = {{"404", WebUITestServer::Fault::Status, 404},
                 {"dropped", WebUITestServer::Fault::Drop, 0},
                 {"not a zip", WebUITestServer::Fault::Status, 200}};
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        // A new file name each round, because a file fetched in an earlier round would already
        // match the local manifest and not be asked for.
        std::map<std::string, std::string> files = {{"x" + std::to_string(round) + ".html", c.name}};
        serve(files);
        server.setFault("assets", c.fault, c.status);
        OFWebViewCacheLoader* l = newLoader();
        ASSERT_TRUE(run(l)) << c.name;
        EXPECT_EQ(read(root() + "/x" + std::to_string(round) + ".html"), c.name);
        EXPECT_EQ(server.fileHits("x" + std::to_string(round) + ".html"), 1) << c.name;
        EXPECT_FALSE(fs::exists(OFWebViewCacheLoader::temporaryArchivePath())) << c.name;
    }
}

// One harmless entry travels with three that point outside: by parent folders, by an absolute path
// and by backslashes. The archive is refused as a whole, so the harmless entry is not used either.
TEST_F(WebViewCacheTest, HostileArchiveWritesNothingOutsideAndSingleDownloadsTakeOver) {
    std::string home = home_.path();
    std::string absolute = home + "/absolute-victim.txt";
    serve({{"page.html", "real page"}});
    // The archive's page differs from the single file, so the content on disk tells which source
    // it came from.
    server.setZipOverride({{"page.html", "from the archive"}, {"../../../escape.txt", "x"}, {absolute, "y"},
                           {"..\\..\\back.txt", "z"}});
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(home + "/escape.txt"));
    EXPECT_FALSE(fs::exists(NSDocumentsDirectory() + "/escape.txt"));
    EXPECT_FALSE(fs::exists(home + "/back.txt"));
    // Nothing of the refused archive reached the cache; the file came singly.
    EXPECT_EQ(read(root() + "/page.html"), "real page");
    EXPECT_EQ(server.fileHits("page.html"), 1);
    EXPECT_EQ(localManifest()->stringForKey("page.html"), WebUITestServer::sha1Hex("real page"));
}

// An archive that lacks a listed file is still used for the rest. Only the gap is fetched singly,
// and the manifest is written once after both steps.
TEST_F(WebViewCacheTest, PathMissingFromTheArchiveIsFetchedSingly) {
    serve({{"in.js", "in"}, {"left-out.js", "later"}, {"also-in.css", "css"}});
    server.omitFromZip("left-out.js");
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_EQ(server.zipHits(), 1);
    EXPECT_EQ(server.fileHits("left-out.js"), 1);
    EXPECT_EQ(server.fileHits("in.js"), 0);
    EXPECT_EQ(read(root() + "/left-out.js"), "later");
    EXPECT_EQ(localManifest()->stringForKey("left-out.js"), WebUITestServer::sha1Hex("later"));
    EXPECT_EQ(l->manifestWrites(), 1);
}

// A failed file is written to the manifest as "FAILED", which matches no hash, so the next run
// sees it as different and asks again.
TEST_F(WebViewCacheTest, FailedSingleFilesAreRecordedFailedAndFetchedAgainNextRun) {
    serve({{"good.js", "good"}, {"missing.js", "m"}, {"broken.js", "b"}, {"dropped.js", "d"}},
          "Sat, 12 Dec 2026 11:00:00 GMT");
    server.setFault("assets", WebUITestServer::Fault::Status, 500);
    server.setFault("missing.js", WebUITestServer::Fault::Status, 404);
    server.setFault("broken.js", WebUITestServer::Fault::Status, 500);
    server.setFault("dropped.js", WebUITestServer::Fault::Drop);
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    NSDictionary* manifest = localManifest();
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->stringForKey("good.js"), WebUITestServer::sha1Hex("good"));
    for (const char* failed : {"missing.js", "broken.js", "dropped.js"}) {
        EXPECT_EQ(manifest->stringForKey(failed), "FAILED") << failed;
        EXPECT_FALSE(fs::exists(root() + "/" + failed)) << failed;
    }
    // No date is kept, so the next run is not answered 304.
    EXPECT_EQ(storedDate(), "");

    // The archive fault stays in place, so the second run also fetches singly and the per-file
    // counters go on rising.
    for (const char* path : {"missing.js", "broken.js", "dropped.js"}) server.clearFault(path);
    OFWebViewCacheLoader* next = newLoader();
    ASSERT_TRUE(run(next));
    EXPECT_EQ(server.lastIfModifiedSince(), "");
    // The refused first request counts as well, so two hits mean one try in each run; good.js
    // matched its hash and was not asked for again.
    EXPECT_EQ(server.fileHits("missing.js"), 2);
    EXPECT_EQ(server.fileHits("good.js"), 1);
    EXPECT_EQ(read(root() + "/missing.js"), "m");
    EXPECT_EQ(localManifest()->stringForKey("dropped.js"), WebUITestServer::sha1Hex("d"));
    // The date is stored once a run has got everything, which makes later runs eligible for a 304
    // again.
    EXPECT_EQ(storedDate(), "Sat, 12 Dec 2026 11:00:00 GMT");
}

TEST_F(WebViewCacheTest, PageWaitsForItsDependenciesAndTheGlobals) {
    server.setFile("a.html", "A");
    server.setFile("b.js", "B");
    server.setFile("g.js", "G");
    // An item line holds a path and its hash, a line with "-" names something the item above it
    // depends on, and "@" marks a global that holds back every page. So a.html needs b.js, c.css
    // and g.js.
    server.setManifest("a.html 1\n-b.js\n-c.css\n@g.js 2\nb.js 3\n");
    server.setFault("assets", WebUITestServer::Fault::Status, 500);
    server.holdSingleDownloads(true);
    OFWebViewCacheLoader* l = newLoader();
    auto* waiter = NSCreate<PageWaiter>();
    l->getServerManifest();
    ASSERT_TRUE(httptest::spinUntil([&] { return server.singlesInFlight() == 3; }));
    EXPECT_FALSE(l->isPathLoaded("a.html"));
    // Once a manifest is known, a path still being fetched is no longer valid, unlike before any
    // run.
    EXPECT_FALSE(l->isPathValid("a.html"));
    EXPECT_TRUE(l->trackPath("a.html", waiter));
    EXPECT_TRUE(l->trackPath("a.html", waiter));  // held once
    // c.css is listed by no item: never pending, but nothing is loaded while g.js is.
    EXPECT_FALSE(l->isPathLoaded("c.css"));
    // Waits until n downloads have been worked off: the three requests were counted on arrival, so
    // the hits stay at 3 while the pending paths fall to 3 - n.
    auto finished = [&](int n) {
        return httptest::spinUntil([&] { return server.fileHits("a.html") + server.fileHits("b.js") + server.fileHits("g.js") == 3 &&
                                                l->pendingPaths().size() == static_cast<std::size_t>(3 - n); });
    };
    // The order in which the downloads are let go does not matter: a.html needs itself, b.js and
    // g.js, so it is ready after the third and not before.
    for (int n = 1; n <= 3; ++n) {
        server.releaseOneSingleDownload();
        ASSERT_TRUE(finished(n));
        bool allDone = n == 3;
        EXPECT_EQ(l->isPathLoaded("a.html"), allDone) << n;
        if (allDone) {
            EXPECT_TRUE(httptest::spinUntil([&] { return waiter->count("a.html") == 1; }));
        }
        drainMain();
        EXPECT_EQ(waiter->count("a.html"), allDone ? 1 : 0) << n;
    }
    server.holdSingleDownloads(false);
    ASSERT_TRUE(httptest::spinUntil([&] { return l->runsFinished() == 1; }));
    drainMain();
    EXPECT_TRUE(l->isPathLoaded("c.css"));
    // Released once: a released page leaves the waiting list.
    EXPECT_EQ(waiter->count("a.html"), 1);
}

// Lines are split at the newline alone, so the carriage return stays on the hash. "hash\r" is not
// equal to the seed's "hash", and both files are fetched though their content is the same; the
// hash is stored with the extra character too.
TEST_F(WebViewCacheTest, CarriageReturnLineEndsMakeEveryFileDiffer) {
    std::map<std::string, std::string> files = {{"a.html", "A"}, {"b.js", "B"}};
    seed(files);
    std::string crlf;
    for (const auto& [path, content] : files) crlf += path + " " + WebUITestServer::sha1Hex(content) + "\r\n";
    for (const auto& [path, content] : files) server.setFile(path, content);
    server.setManifest(crlf);
    OFWebViewCacheLoader* l = newLoader();
    ASSERT_TRUE(run(l));
    EXPECT_EQ(server.lastZipPaths(), (std::vector<std::string>{"a.html", "b.js"}));
    EXPECT_EQ(localManifest()->stringForKey("a.html"), WebUITestServer::sha1Hex("A") + "\r");
}

TEST_F(WebViewCacheTest, StalledSingleDownloadTimesOutAsFailedAndFreesItsSlot) {
    serve({{"slow.js", "never comes"}, {"quick.js", "quick"}});
    server.setFault("assets", WebUITestServer::Fault::Status, 500);
    // The server takes the request but never completes it, so the loader's own time-out has to end
    // it.
    server.setFault("slow.js", WebUITestServer::Fault::Stall);
    OFWebViewCacheLoader* l = newLoader();
    auto start = NSClock::monotonic();
    ASSERT_TRUE(run(l, 30));
    // The lower bound leaves half a second of slack under the time-out and shows that the run
    // really waited for it.
    EXPECT_GE(NSClock::monotonic() - start, 4.5);  // the single-file time-out is 5 s
    EXPECT_EQ(localManifest()->stringForKey("slow.js"), "FAILED");
    EXPECT_EQ(localManifest()->stringForKey("quick.js"), WebUITestServer::sha1Hex("quick"));
    // The timed-out download must give back its slot, or later files would have fewer than four to
    // share.
    EXPECT_EQ(l->helpersInFlight(), 0u);
}
