// The engine's news feed against a feed served on loopback: retries without
// network, the manifest, the pop-up's timing, its two areas and its store.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "CCLayer.h"
#include "CCLayerColor.h"
#include "GL/GLScreenshot.h"
#include "GL/GLES.h"
#include "CCTextureCache.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "GLTestContext.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineNewsFeedLayer.h"
#include "Platforms/CCTouchDispatcher.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "LoopbackHTTPServer.h"
#include "TestPaths.h"
#include "UIKit/UIApplication.h"

namespace {
// Every byte is 200 and the alpha byte is ignored, so the picture is a flat opaque grey. The pixel
// buffer has to outlive the encoding, and the PNG bytes come back as a string because that is what
// the server takes as a body.
std::string png(size_t w, size_t h) {
    std::vector<uint8_t> rgba(w * h * 4, 200);
    CGImageRef image = CGImageCreateWithRGBA(w, h, rgba.data(), kCGImageAlphaNone, CGColorSpace::deviceRGB());
    std::vector<uint8_t> out;
    CGImageWritePNGData(image, out);
    CGImageRelease(image);
    return std::string(out.begin(), out.end());
}

// A feed of one entry whose text is the manifest, escaped as RSS carries it.
std::string feedWith(int version, int showDelay, const std::string& pictureURL,
                     const std::string& link = "http://store.example/sale") {
    // The text is key and value pairs with no dictionary around them, escaped once so that they
    // arrive as text inside the description. The two areas overlap on purpose: halved, buy spans x
    // 0 to 300 and back 200 to 480, so x 10 hits buy alone, 470 back alone and 250 both.
    std::string manifest = "&lt;key&gt;Version&lt;/key&gt;&lt;integer&gt;" + std::to_string(version) +
                           "&lt;/integer&gt;&lt;key&gt;ShowDelay&lt;/key&gt;&lt;integer&gt;" + std::to_string(showDelay) +
                           "&lt;/integer&gt;&lt;key&gt;TouchAreaBuy&lt;/key&gt;&lt;string&gt;{{0, 0}, {600, 640}}&lt;/string&gt;"
                           "&lt;key&gt;TouchAreaBack&lt;/key&gt;&lt;string&gt;{{400, 0}, {560, 640}}&lt;/string&gt;";
    // The link and the picture address go in unescaped, so a caller must not pass text containing
    // an ampersand or an angle bracket.
    return "<rss version=\"2.0\"><channel><title>n</title><item><title>sale</title>"
           "<link>" + link + "</link><description>" + manifest + "</description>"
           "<enclosure url=\"" + pictureURL + "\" length=\"1\" type=\"image/png\"/></item></channel></rss>";
}

// Each test gets its own home folder, loopback server, GL context and hand-driven clock. Members
// are destroyed in reverse order, so the feed, declared last, goes before the server, context,
// clock and log it was used with.
class NewsFeedTest : public testing::Test {
protected:
    ScratchDir home;
    // Read while the fixture is constructed, before SetUp points the home at the scratch folder,
    // so TearDown can put the real one back.
    std::string previousHome = NSHomeDirectory();
    LoopbackHTTPServer server;
    GLTestContext gl{64, 64};
    NSManualClock clock{1.7e9};
    NSLogCapture log;
    // The probe reads this on each call, so a test can drop or restore the network halfway
    // through.
    bool reachable = true;
    std::vector<std::string> opened;
    Ref<GameEngineNewsFeed> feed;

    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        // The shared defaults are dropped before the home changes, here and again in TearDown, so
        // that values held for one home are not carried into the other.
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(home.path());
        server.route("/pic.png", 200, "image/png", png(480, 320));
        // Routes must be in place before start(), which downloads at once. Version 1 is the one
        // the feed accepts, and delay 0 lets the pop-up return without a wait on the clock.
        serve(1, 0);
        GameEngineNewsFeed::setFeedURL(server.url("/feed"));
        GameEngineNewsFeed::setInternetReachableProbe([this] { return reachable; });
        // Records the address instead of launching anything, and reports success. Like the probe
        // it captures the fixture, so TearDown clears both before the fixture is gone.
        UIApplication::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The feed is null when SetUp failed early or when a test has already let go of its own.
        if (feed) feed->stopTimer();
        feed = nullptr;
        UIApplication::setURLOpener(nullptr);
        GameEngineNewsFeed::setInternetReachableProbe(nullptr);
        // Runs while the fixture's GL context still exists, since members are destroyed only after
        // TearDown.
        CCTextureCache::purgeSharedTextureCache();
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(previousHome);
    }
    // Calling this again replaces the reply for later downloads; a manifest already fetched stays
    // as it was.
    void serve(int version, int delay, const std::string& link = "http://store.example/sale") {
        server.route("/feed", 200, "application/rss+xml", feedWith(version, delay, server.url("/pic.png"), link));
    }
    // Building the feed starts the first download if the network is reachable. Without it nothing
    // is in progress and the wait returns straight away.
    void start() {
        feed = Ref<GameEngineNewsFeed>::adopt(NSMake<GameEngineNewsFeed>([](GameEngineNewsFeed* f) { return f->init(); }));
        waitForDownload();
    }
    // Pumps the run loop in slices of 0.05 s so the download can finish on this thread, giving up
    // after 20 s. A failed assertion here returns from this helper only; the calling test carries
    // on.
    void waitForDownload() {
        double until = NSClock::monotonic() + 20;
        while (feed->downloadInProgress() && NSClock::monotonic() < until) NSRunLoop::currentRunLoop()->runOnce(0.05);
        ASSERT_FALSE(feed->downloadInProgress());
    }
    // Polls like a screen does, one step of dt seconds, until shown or `steps` ran out.
    int framesUntilShown(CCNode* layer, float dt, int steps) {
        // The result counts from 1, so steps times dt is the polled time: 6 steps of 0.5 s are 3
        // s. It is -1 if the pop-up never came.
        for (int i = 1; i <= steps; ++i)
            if (feed->showNewsIfAvailable(dt, layer, 100)) return i;
        return -1;
    }
    // Counts lines containing the text, over everything logged since the test began or last
    // cleared the log.
    int count(const std::string& text) {
        int n = 0;
        for (auto& l : log.lines()) n += l.find(text) != std::string::npos;
        return n;
    }
};

// Ticks are made by calling downloadTimer directly, so no real seconds pass. One failed try in
// start() and two ticks give three log lines, and the server must not have been asked at all.
TEST_F(NewsFeedTest, WithoutNetworkItRetriesEveryTickAndDownloadsOnceBack) {
    reachable = false;
    start();
    EXPECT_EQ(count("GameEngineNewsFeed: No internet connection, trying again in 5 seconds"), 1);
    feed->downloadTimer();
    feed->downloadTimer();
    EXPECT_EQ(count("GameEngineNewsFeed: No internet connection, trying again in 5 seconds"), 3);
    EXPECT_EQ(server.hits("/feed"), 0);
    reachable = true;
    feed->downloadTimer();
    EXPECT_TRUE(feed->downloadInProgress());
    waitForDownload();
    EXPECT_EQ(server.hits("/feed"), 1);
    EXPECT_EQ(count("GameEngineNewsFeed: got new feed"), 1);
    // The next tick waits for the 7200 s.
    feed->downloadTimer();
    EXPECT_FALSE(feed->downloadInProgress());
    // One second past the 7200 s wait. The tick just before it, with the clock unmoved, had to
    // stay idle.
    clock.advance(7201);
    feed->downloadTimer();
    EXPECT_TRUE(feed->downloadInProgress());
    waitForDownload();
    EXPECT_EQ(server.hits("/feed"), 2);
}

// Two separate times matter here: the seconds handed to showNewsIfAvailable, which bring the
// pop-up up and then make it react to touches, and the manual clock, which is compared with the
// stored dates.
TEST_F(NewsFeedTest, ThePopUpShowsAfterThreePolledSecondsAndItsAreasAct) {
    start();
    ASSERT_NE(feed->manifest(), nullptr);
    CCLayer* screen = CCLayer::node();
    EXPECT_EQ(framesUntilShown(screen, 0.5f, 10), 6);
    GameEngineNewsFeedLayer* popup = feed->newsFeedLayer();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), screen);
    EXPECT_EQ(popup->zOrder(), 100);
    EXPECT_TRUE(feed->isNewsShowing());
    // Areas in half points, halved: buy 0..300, back 200..480.
    EXPECT_EQ(popup->touchAreaBuy().size.width, 300);
    EXPECT_EQ(popup->touchAreaBack().origin.x, 200);

    popup->touchAtLogicalPoint(CGPointMake(100, 100));  // too early: inert
    EXPECT_TRUE(opened.empty());
    // Polls made while the pop-up is up count towards the 0.8 s before it reacts. This one brings
    // it to 0.5 s, still too early; the next makes it 1.0 s.
    feed->showNewsIfAvailable(0.5f, screen, 100);
    popup->touchAtLogicalPoint(CGPointMake(100, 100));
    EXPECT_TRUE(opened.empty());
    feed->showNewsIfAvailable(0.5f, screen, 100);  // 0.8 s have passed
    popup->touchAtLogicalPoint(CGPointMake(100, 100));
    EXPECT_EQ(opened, std::vector<std::string>{"http://store.example/sale"});
    EXPECT_EQ(popup->clickedBuyCount(), 1);
    EXPECT_TRUE(feed->isNewsShowing());

    // A point in both areas closes.
    popup->touchAtLogicalPoint(CGPointMake(250, 100));
    EXPECT_FALSE(feed->isNewsShowing());
    // The child list may be null or merely empty after the pop-up is removed; both count as no
    // children.
    EXPECT_EQ(screen->children() ? screen->children()->count() : 0u, 0u);
    EXPECT_EQ(opened.size(), 1u);

    // Read back from disk, not from the feed, to show that closing has left both dates in the
    // file.
    NSDictionary* stored = NSDictionary::dictionaryWithContentsOfFile(home.path() + "/Documents/newsfeed.plist");
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored->dateForKey("GameEngineNewsFeedDateLastShown"), nullptr);
    EXPECT_NE(stored->dateForKey("GameEngineNewsFeedDateLastDownload"), nullptr);

    // With delay 0 it comes back 3 polled seconds after closing.
    clock.advance(1);
    EXPECT_EQ(framesUntilShown(screen, 1.0f, 10), 3);
}

// With a delay of 100 s, a buy makes the wait 200 s. At 150 s the pop-up must stay away; at 150 +
// 60 = 210 s it may come. It then still needs three polled seconds, so the five refused polls did
// not count towards them.
TEST_F(NewsFeedTest, AfterABuyTheNextShowingWaitsTwiceTheDelay) {
    serve(1, 100);
    start();
    CCLayer* screen = CCLayer::node();
    ASSERT_EQ(framesUntilShown(screen, 1.0f, 5), 3);
    // One polled second takes the pop-up past its 0.8 s of ignoring touches; without it the two
    // touches below would do nothing.
    feed->showNewsIfAvailable(1.0f, screen, 100);
    feed->newsFeedLayer()->touchAtLogicalPoint(CGPointMake(10, 10));
    feed->newsFeedLayer()->touchAtLogicalPoint(CGPointMake(470, 10));
    ASSERT_FALSE(feed->isNewsShowing());
    clock.advance(150);  // past one delay, not two
    EXPECT_EQ(framesUntilShown(screen, 1.0f, 5), -1);
    clock.advance(60);
    EXPECT_EQ(framesUntilShown(screen, 1.0f, 5), 3);
}

// The scheme decides, whatever its case: http, https and mailto open, while other schemes and a
// link with no scheme are refused with a log line.
TEST_F(NewsFeedTest, ThePopUpOpensOnlyWebAndMailLinks) {
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {{"https://store.example/sale", true},  {"HTTP://store.example/x", true},
                 {"mailto:shop@store.example", true},   {"itms-apps://itunes.example/app/id1", false},
                 {"javascript:alert(1)", false},        {"smb://share.example/x", false},
                 {"ftp://store.example/x", false},      {"data:text/html,hello", false},
                 {"x-scheme-handler:run", false},       {"store.example/sale", false}};
    for (const Case& c : cases) {
        serve(1, 0, c.link);
        start();
        CCLayer* screen = CCLayer::node();
        ASSERT_EQ(framesUntilShown(screen, 1.0f, 5), 3) << c.link;
        feed->showNewsIfAvailable(1.0f, screen, 100);
        // Cleared after the pop-up is up, so what is checked next comes from this one touch.
        opened.clear();
        log.clear();
        feed->newsFeedLayer()->touchAtLogicalPoint(CGPointMake(10, 10));
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link;
        EXPECT_EQ(log.contains(std::string("refusing to open the feed's link \"") + c.link + "\""), !c.opens)
            << c.link;
        // A refused link leaves the pop-up open just as an opened one does, so each round has to
        // close it through the back area.
        feed->newsFeedLayer()->touchAtLogicalPoint(CGPointMake(470, 10));
        ASSERT_FALSE(feed->isNewsShowing());
        // Each round starts afresh. The stored file goes too, because the dates in it would
        // otherwise carry over from the link before.
        feed->stopTimer();
        feed = nullptr;
        CCTextureCache::purgeSharedTextureCache();
        std::filesystem::remove(home.path() + "/Documents/newsfeed.plist");
    }
}

TEST_F(NewsFeedTest, AnUnknownManifestVersionIsRefused) {
    serve(2, 0);
    start();
    EXPECT_EQ(feed->manifest(), nullptr);
    EXPECT_EQ(count("GameEngineNewsFeed: don't recognize version 2"), 1);
    CCLayer* screen = CCLayer::node();
    EXPECT_EQ(framesUntilShown(screen, 1.0f, 10), -1);
    // A picture that is missing leaves nothing to show either.
    server.route("/pic.png", 404, "text/html", "gone");
    serve(1, 0);
    // Moves past the 7200 s wait so that the tick below downloads again and meets the missing
    // picture.
    clock.advance(7201);
    feed->downloadTimer();
    waitForDownload();
    // The log is not cleared in between, so a count of one also shows that the refused version did
    // not log this line.
    EXPECT_EQ(count("GameEngineNewsFeed: failed to get data or feed not active"), 1);
    EXPECT_EQ(feed->manifest(), nullptr);
}

TEST_F(NewsFeedTest, ManifestTextsThatAreNotDictionaryBodies) {
    EXPECT_EQ(GameEngineNewsFeed::manifestFromText("<key>Version</key><integer>1</integer>")->intForKey("Version"), 1);
    EXPECT_EQ(GameEngineNewsFeed::manifestFromText("</dict><array>"), nullptr);
    EXPECT_EQ(GameEngineNewsFeed::manifestFromText("<key>a</key>"), nullptr);
    EXPECT_NE(GameEngineNewsFeed::manifestFromText(""), nullptr);
}

// The fixture poster: transparent margin, a sky panel, a green buy button
// bottom left, a red close box top right.
std::string posterPNG() {
    const size_t w = 480, h = 320;
    // All zeros, so pixels the loop skips stay fully transparent and form the margin.
    std::vector<uint8_t> rgba(w * h * 4, 0);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(y * w + x) * 4];
            // Ranges are half open, with y counted from the top: the panel covers columns 40 to
            // 439 and rows 30 to 289.
            bool panel = x >= 40 && x < 440 && y >= 30 && y < 290;
            if (!panel) continue;
            bool buy = x >= 70 && x < 230 && y >= 210 && y < 265;    // rows from the top
            bool close = x >= 385 && x < 425 && y >= 45 && y < 85;
            // Green grows down the panel from 127 at row 30 to 192 at row 289, so it fits in a
            // byte and a flipped picture would show.
            uint8_t r = 70, g = static_cast<uint8_t>(120 + y / 4), b = 220;
            if (buy) r = 40, g = 190, b = 70;
            if (close) r = 210, g = 40, b = 40;
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    CGImageRef image = CGImageCreateWithRGBA(w, h, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB());
    std::vector<uint8_t> out;
    CGImageWritePNGData(image, out);
    CGImageRelease(image);
    return std::string(out.begin(), out.end());
}

// A menu-like screen under the pop-up, drawn headless; the frame is the
// committed review picture tests/gameengine/news-popup-review.png (rewritten
// with BIRD_WRITE_REVIEW=1).
TEST_F(NewsFeedTest, ThePopUpDrawsThePictureOverTheScreen) {
    // The fixture's 64 by 64 context is too small; this one gives one pixel per point. It ends
    // with the test body, before TearDown, which is why the pop-up is hidden and the textures are
    // purged at the end of this test.
    GLTestContext frame{480, 320};
    ASSERT_TRUE(frame.ok());
    server.route("/pic.png", 200, "image/png", posterPNG());
    start();
    CCLayer* screen = CCLayer::node();
    screen->addChild(CCLayerColor::layerWithColor(ccc4(30, 30, 45, 255), 480, 320));
    for (int i = 0; i < 3; ++i) {
        CCLayerColor* button = CCLayerColor::layerWithColor(ccc4(230, 180, 60, 255), 160, 36);
        button->setPosition(CGPointMake(160, static_cast<float>(200 - 60 * i)));
        screen->addChild(button);
    }
    ASSERT_EQ(framesUntilShown(screen, 1.0f, 5), 3);

    glViewport(0, 0, 480, 320);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel with the origin at the bottom left, matching the layer positions above.
    glOrthof(0, 480, 0, 320, -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // cocos2d nodes expect texturing and these client arrays to be on already when they draw; no
    // director has set that up here.
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_BLEND);
    // Blending for premultiplied colour: a fully transparent margin pixel adds nothing and leaves
    // the screen beneath unchanged.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    screen->visit();
    std::vector<uint8_t> pixels(480 * 320 * 4);
    glReadPixels(0, 0, 480, 320, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint8_t> upright(pixels.size());
    // glReadPixels returns the bottom row first, so row 0 of the upright copy comes from row 319.
    for (int y = 0; y < 320; ++y)
        std::copy_n(&pixels[size_t(319 - y) * 480 * 4], 480 * 4, &upright[size_t(y) * 480 * 4]);
    auto at = [&](int x, int yFromTop) { return upright.data() + (size_t(yFromTop) * 480 + x) * 4; };
    // Exact values hold because the picture is drawn at its own size and these pixels are either
    // fully opaque or fully transparent.
    EXPECT_EQ(at(150, 240)[1], 190);  // the buy button
    EXPECT_EQ(at(405, 65)[0], 210);   // the close box
    EXPECT_EQ(at(10, 10)[0], 30);     // the screen in the margin
    EXPECT_EQ(at(10, 10)[2], 45);
    // Any value of the variable, even 0, rewrites the picture in the source tree.
    if (getenv("BIRD_WRITE_REVIEW"))
        writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/gameengine/news-popup-review.png", upright.data(), 480, 320);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    feed->hideNews();
    CCTextureCache::purgeSharedTextureCache();
}

// A menu-like layer that claims touches at the menus' priority.
class MenuRecorder : public CCLayer {
    NS_CLASS(MenuRecorder, CCLayer)
public:
    int touches = 0;
    // Returning true claims the touch, so the count goes up once for each touch that reaches this
    // layer.
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        ++touches;
        return true;
    }
};
NS_IMPLEMENT_CLASS(MenuRecorder, CCLayer)

TEST_F(NewsFeedTest, MenusUnderThePopUpGetNoTouches) {
    start();
    CCLayer* screen = CCLayer::node();
    ASSERT_EQ(framesUntilShown(screen, 1.0f, 5), 3);
    auto menu = Ref<MenuRecorder>::adopt(NSMake<MenuRecorder>([](MenuRecorder* m) { return m->init(); }));
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    dispatcher->addTargetedDelegate(menu, 0, true);
    Ref<GameEngineNewsFeedLayer> popup(feed->newsFeedLayer());
    // Registered by hand, as nothing here runs the screen. It comes after the menu, so getting the
    // touch first cannot be down to having been added first.
    popup->registerWithTouchDispatcher();

    auto touch = Ref<UITouch>::adopt(new UITouch());
    touch->placeAt(CGPointMake(5, 5));
    dispatcher->touchesBegan(UITouchSet::setWithObject(touch), nullptr);
    EXPECT_EQ(menu->touches, 0);
    dispatcher->removeDelegate(popup);
    // The same touch with the pop-up gone must reach the menu, which proves that the zero above
    // came from the pop-up and not from a menu that never listens.
    dispatcher->touchesBegan(UITouchSet::setWithObject(touch), nullptr);
    EXPECT_EQ(menu->touches, 1);
    // The dispatcher is shared and outlives this test, so the menu must not stay registered.
    dispatcher->removeDelegate(menu);
}

}  // namespace
