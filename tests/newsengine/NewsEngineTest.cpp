/*
 * Drives a news engine against a loopback HTTP server and checks which entry, picture or error
 * comes back for a request. A test puts RSS text on the server with serveFeed, builds an engine on
 * that path with engineFor, and calls next, which spins the run loop until the shared listener has
 * counted an answer and then reduces it to a string. Read marks are kept in the standard user
 * defaults, so the fixture points the home directory at a scratch folder before each test and
 * restores it afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "LoopbackHTTPServer.h"
#include "NewsTestSupport.h"
#include "Network/NSURLConnection.h"
#include "SLENewsEngine.h"
#include "SLENewsEntry.h"

namespace {
// A PNG of w × h pixels: red in the top half, blue in the bottom half.
std::string pngOf(size_t w, size_t h) {
    std::vector<uint8_t> rgba(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            // Pixels lie row after row, four bytes each: at w = 40, x = 3, y = 2 the offset is (2
            // * 40 + 3) * 4 = 332.
            uint8_t* p = &rgba[(y * w + x) * 4];
            bool top = y < h / 2;
            p[0] = top ? 255 : 0, p[1] = 0, p[2] = top ? 0 : 255, p[3] = 255;
        }
    CGImageRef image = CGImageCreateWithRGBA(w, h, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB());
    std::vector<uint8_t> png;
    CGImageWritePNGData(image, png);
    CGImageRelease(image);
    return std::string(png.begin(), png.end());
}

// The title goes unescaped into both the XML and the link, so it must hold no markup characters.
// An empty guid leaves the element out altogether, and extra is inserted as raw XML, which is how
// tests add source and enclosure elements.
std::string item(const std::string& title, const std::string& guid, const std::string& extra = "") {
    std::string s = "<item><title>" + title + "</title><link>http://store.example/" + title + "</link>";
    if (!guid.empty()) s += "<guid>" + guid + "</guid>";
    return s + "<description>text of " + title + "</description>" + extra + "</item>\n";
}

// Answers of one request.
struct Listener : NSObject, SLENewsEngineDelegate {
    // Both counters run for the whole test and are not reset between requests or engines, so next
    // compares their sum with the sum it saw before asking.
    int loaded = 0, failed = 0;
    Ref<NSError> error;
    void newsEngineDidLoadNextEntry(SLENewsEngine*) override { ++loaded; }
    void newsEngineDidFailWithError(SLENewsEngine*, NSError* e) override {
        ++failed;
        error = e;
    }
};

class NewsEngineTest : public testing::Test {
protected:
    ScratchDir home;
    // Read while the fixture is being constructed, before SetUp changes the home directory, so
    // TearDown has the real value to restore.
    std::string previousHome = NSHomeDirectory();
    LoopbackHTTPServer server;
    Ref<Listener> listener = Ref<Listener>::adopt(new Listener());

    void SetUp() override {
        // The shared defaults are dropped before the home changes, so that marks from an earlier
        // test are not carried into this one.
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(home.path());
        server.route("/a.png", 200, "image/png", pngOf(40, 20));
        server.route("/big.png", 200, "image/png", pngOf(2000, 1000));
        server.route("/small.png", 200, "image/png", pngOf(400, 300));
        server.route("/missing.png", 404, "text/html", "<html>gone</html>");
        LoopbackHTTPServer::Response reset;
        // This failure is a behaviour of the connection and not a status, so it needs a Response
        // of its own, unlike the 404 above.
        reset.behaviour = LoopbackHTTPServer::Behaviour::Reset;
        server.route("/reset.png", reset);
    }
    void TearDown() override {
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(previousHome);
    }

    void serveFeed(const std::string& path, const std::string& items) {
        server.route(path, 200, "application/rss+xml", rss("<title>news</title>\n" + items));
    }
    Ref<SLENewsEngine> engineFor(const std::string& path) {
        auto engine = Ref<SLENewsEngine>::adopt(NSMake<SLENewsEngine>([](SLENewsEngine* e) { return e->init(); }));
        engine->setFeedURL(server.url(path));
        // Engines of one test share this listener, which lets next wait on whichever engine it is
        // given.
        engine->setDelegate(listener);
        return engine;
    }
    // One request, answered: the entry's title, or "error N".
    std::string next(SLENewsEngine* engine, int mode = 0) {
        // The wait ends when the sum of both counters moves, so success and failure both end it.
        // The loop runs in slices of at most 0.05 seconds and gives up after 20, returning "no
        // answer" so that a silent engine fails a comparison instead of hanging the run.
        int before = listener->loaded + listener->failed;
        engine->requestNextEntry(mode);
        double until = NSClock::monotonic() + 20;
        while (listener->loaded + listener->failed == before && NSClock::monotonic() < until)
            NSRunLoop::currentRunLoop()->runOnce(0.05);
        if (listener->loaded + listener->failed == before) return "no answer";
        // The failed count may stem from an earlier request, so it does not prove that this one
        // failed. The missing entry decides: a request that succeeds after a failure has an entry
        // and falls through to its title.
        if (listener->failed && listener->error && listener->loaded + listener->failed - before == 1 &&
            engine->entry() == nullptr)
            return "error " + listener->error->domain() + " " + std::to_string(listener->error->code());
        return engine->entry() ? engine->entry()->title() : "nil";
    }
};

TEST_F(NewsEngineTest, StickyItemsFirstThenUnreadOnesAndItemsWithoutGuidAgain) {
    // Two items are sticky: s1 by the source text "Sticky", s2 because its source url is the
    // feed's own address. The source of "c" points elsewhere, so that item is an ordinary one.
    std::string feed = item("ordinary", "a", "<enclosure url=\"" + server.url("/a.png") + "\" length=\"1\" type=\"image/png\"/>") +
                       item("stickyText", "s1", "<source>Sticky</source>") +
                       item("second", "b") + item("noGuid", "") +
                       item("stickyURL", "s2", "<source url=\"" + server.url("/feed") + "\">ours</source>") +
                       item("otherSource", "c", "<source url=\"http://elsewhere/\">x</source>");
    serveFeed("/feed", feed);
    auto engine = engineFor("/feed");
    // The sticky items stand second and fifth in the feed, yet they come before "ordinary", which
    // stands first.
    EXPECT_EQ(next(engine), "stickyText");
    EXPECT_EQ(next(engine), "stickyURL");
    EXPECT_EQ(next(engine), "ordinary");
    // The enclosure declares a length of 1, yet the picture arrives whole, 40 pixels wide.
    ASSERT_NE(engine->entry()->image(), nullptr);
    EXPECT_EQ(CGImageGetWidth(engine->entry()->image()), 40u);
    EXPECT_EQ(engine->entry()->link(), "http://store.example/ordinary");
    EXPECT_EQ(engine->entry()->text(), "text of ordinary");
    EXPECT_EQ(next(engine), "second");
    EXPECT_EQ(next(engine), "noGuid");
    // Without a guid there is nothing to mark as read, so this item stays the first unread one and
    // "otherSource" behind it never gets its turn.
    EXPECT_EQ(next(engine), "noGuid");
    EXPECT_EQ(server.hits("/feed"), 1);  // the parsed feed is reused

    // A new engine offers the sticky items again, then what was never marked.
    auto fresh = engineFor("/feed");
    // The marks for s1 and s2 are already stored, so a mark does not hold a sticky item back from
    // a new engine. Ordinary items "a" and "b" are held back by theirs, which leaves "noGuid"
    // next.
    EXPECT_EQ(next(fresh), "stickyText");
    EXPECT_EQ(next(fresh), "stickyURL");
    EXPECT_EQ(next(fresh), "noGuid");
    // The items were served as s1, s2, a, b, so the expected order a, s1, b, s2 can only come from
    // the feed. "c" is absent because it was never served.
    NSDictionary* marks = NSUserDefaults::standardUserDefaults()->dictionaryForKey(SLENewsEngineReadItemsKey);
    ASSERT_NE(marks, nullptr);
    // Rebuilt in feed order at the second engine's parse.
    EXPECT_EQ(marks->allKeys(), (std::vector<std::string>{"a", "s1", "b", "s2"}));
}

TEST_F(NewsEngineTest, EverythingReadGivesTheDefaultEntryOrTheCode) {
    serveFeed("/read", item("one", "r1", "<source>Sticky</source>") + item("two", "r2"));
    // The marks are stored before the engine makes its first request, so they are in place when
    // the feed is parsed.
    NSUserDefaults::standardUserDefaults()->setObject(
        NSDictionary::dictionaryWithEntries({{"r1", NSNumber::numberWithBool(true)},
                                             {"r2", NSNumber::numberWithBool(true)},
                                             {"gone", NSNumber::numberWithBool(true)}}),
        SLENewsEngineReadItemsKey);
    auto engine = engineFor("/read");
    // Mode 1 does not bring back the sticky item once it is marked, and it reports an error where
    // mode 0 below falls back to a default entry.
    EXPECT_EQ(next(engine, 1), "error CoreSocialEntry 100");
    // The mark of the item that left the feed was pruned at the parse.
    NSDictionary* marks = NSUserDefaults::standardUserDefaults()->dictionaryForKey(SLENewsEngineReadItemsKey);
    EXPECT_EQ(marks->allKeys(), (std::vector<std::string>{"r1", "r2"}));
    // Mode 0 offers the sticky item once per engine, then the default entry.
    EXPECT_EQ(next(engine, 0), "one");
    // The sticky item has had its one turn with this engine and "two" is marked, so nothing is
    // left to offer. The listener still holds the failure from the mode 1 request; next returns a
    // title here because the engine now has an entry.
    EXPECT_EQ(next(engine, 0), "news_no_news");
    EXPECT_EQ(engine->entry()->text(), "");
    EXPECT_EQ(engine->entry()->image(), nullptr);
}

TEST_F(NewsEngineTest, PicturesThatFailOrAreNotImagesLeaveTheEntryWithout) {
    auto enclosure = [&](const std::string& path, const std::string& type) {
        return "<enclosure url=\"" + server.url(path) + "\" length=\"10\" type=\"" + type + "\"/>";
    };
    // The first enclosure points at a valid PNG but declares image/gif, so its missing picture
    // comes from the declared type and not from the bytes. The other two declare accepted types
    // and fail in transfer.
    serveFeed("/pics", item("gif", "g", enclosure("/a.png", "image/gif")) +
                           item("notFound", "n", enclosure("/missing.png", "image/png")) +
                           item("reset", "r", enclosure("/reset.png", "image/jpeg")) +
                           item("scanned", "s", "") );
    auto engine = engineFor("/pics");
    for (const char* title : {"gif", "notFound", "reset"}) {
        EXPECT_EQ(next(engine), title);
        EXPECT_EQ(engine->entry()->image(), nullptr) << title;
    }
    // One hit each shows that the picture was really requested and that the failure was not
    // retried.
    EXPECT_EQ(server.hits("/missing.png"), 1);
    EXPECT_EQ(server.hits("/reset.png"), 1);

    // With scanning on, an img element in the text names the picture.
    serveFeed("/scan", "<item><title>img</title><guid>i</guid><description>&lt;img alt=\"x\" src=\"" +
                           server.url("/a.png") + "\"&gt; hello</description></item>");
    auto scanning = engineFor("/scan");
    // Set before the first request. The item has no enclosure, so the picture can only come from
    // the img element, whose escaped brackets become plain text once the XML is parsed.
    scanning->setScanTextForImage(true);
    EXPECT_EQ(next(scanning), "img");
    EXPECT_NE(scanning->entry()->image(), nullptr);
}

TEST_F(NewsEngineTest, FeedFailuresReachTheDelegate) {
    LoopbackHTTPServer::Response auth;
    auth.status = 401;
    auth.headers = {{"WWW-Authenticate", "Basic realm=\"feed\""}};
    server.route("/auth", auth);
    server.route("/boom", 500, "text/html", "<html/>");
    server.route("/bad", 200, "application/rss+xml", "<rss version=\"2.0\"><channel><title>x</channel></rss>");
    server.route("/html", 200, "text/html", "<html><body>not a feed</body></html>");
    // The temporary engine lives until the end of the full expression, so it outlasts the wait
    // inside next. The 401 surfaces as a cancelled authentication, not as the bad response that
    // the 500 gives.
    EXPECT_EQ(next(engineFor("/auth")), "error NSURLErrorDomain " + std::to_string(NSURLErrorUserCancelledAuthentication));
    EXPECT_EQ(next(engineFor("/boom")), "error NSURLErrorDomain " + std::to_string(NSURLErrorBadServerResponse));
    // The unclosed title makes the XML malformed. Only the start of the string is compared, since
    // rfind with position 0 returns 0 exactly when the text begins with the prefix; the parser's
    // code is left open.
    EXPECT_EQ(next(engineFor("/bad")).rfind("error FPParserErrorDomain ", 0), 0u);
    EXPECT_EQ(next(engineFor("/html")), "error FPParserErrorDomain 1");
    EXPECT_EQ(next(engineFor("/nowhere")), "error NSURLErrorDomain " + std::to_string(NSURLErrorBadServerResponse));
}

TEST_F(NewsEngineTest, PicturesAreFittedToAMaximumKeepingTheirShape) {
    serveFeed("/sizes", item("big", "big", "<enclosure url=\"" + server.url("/big.png") + "\" length=\"1\" type=\"image/png\"/>") +
                            item("small", "small", "<enclosure url=\"" + server.url("/small.png") + "\" length=\"1\" type=\"image/png\"/>"));
    auto engine = engineFor("/sizes");
    EXPECT_EQ(next(engine), "big");
    // The longer side sets the scale: 500 / 2000 = 1/4, so 2000 x 1000 becomes 500 x 250.
    CGImageRef fitted = engine->entry()->copyImageWithMaxDimension(500);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(CGImageGetWidth(fitted), 500u);
    EXPECT_EQ(CGImageGetHeight(fitted), 250u);
    // Still the right way up: red on top, blue below.
    const uint8_t* top = fitted->pixels() + (10 * 500 + 250) * 4;
    // Rows 10 and 240 of 250 lie far from the colour change at row 125, so blending from the
    // scaling cannot touch the samples. The offsets assume rows of exactly 500 * 4 bytes.
    const uint8_t* bottom = fitted->pixels() + (240 * 500 + 250) * 4;
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);
    CGImageRelease(fitted);

    EXPECT_EQ(next(engine), "small");
    // 400 x 300 already fits within 500, so the entry's own image comes back unscaled. The caller
    // still owns a reference and must release it, as with a scaled copy.
    CGImageRef same = engine->entry()->copyImageWithMaxDimension(500);
    EXPECT_EQ(same, engine->entry()->image());
    CGImageRelease(same);
    auto* empty = NSMakeAutoreleased<SLENewsEntry>([](SLENewsEntry* e) { return e->initWithTitle("t", "x"); });
    EXPECT_EQ(empty->copyImageWithMaxDimension(500), nullptr);
}

}  // namespace
