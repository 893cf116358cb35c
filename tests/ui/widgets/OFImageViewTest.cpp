// The image view on the manual clock, downloading from a loopback picture
// server through the client's image fetch: cache hits, downloads and their
// cross-fade, failures, refused URLs, cancelling when the view leaves the
// screen or goes away, the Facebook mark, corners and frame.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../base/ViewRendering.h"
#include "Foundation/NSAutoreleasePool.h"
#include "ImageTestServer.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFRequestHandlesForModule.h"
#include "OFUser.h"
#include "VuzoVedev.h"
#include "Foundation/NSArray.h"
#include "GL/GLDisplay.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "WidgetFixtures.h"

using widgets::solidImage;

namespace {

// One tick of the fade timer, and a hair more, so that rounding of the
// manual clock never leaves a tick just short of its time.
constexpr double kTick = 1.0 / 30 + 1e-6;

// Shared set-up for the image view tests. Members are built in the order driver, cache, server and
// destroyed in reverse after the destructor's body has run, so the server goes first and the
// driver, with its manual clock, goes last.
class ImageViewTest : public testing::Test {
protected:
    ImageViewTest() {
        // The colours matter to the tests: DownloadCrossFadesInOverEightTicksAndIsCached expects
        // exactly red 220 and green 30 once the fade is over.
        server.addPicture("red.png", 8, 8, 220, 30, 30);
        server.addPicture("green.png", 8, 8, 30, 200, 40);
        counter = NSCreate<WidgetCallCounter>();
        // The fixture's own reference, given back in the destructor. It holds the counter for the
        // whole test, including the tests that drain an autorelease pool of their own half-way.
        counter->retain();
    }
    ~ImageViewTest() override { counter->release(); }

    // Builds a view that reports to the fixture's counter. Views made in one test share that
    // counter, so its value is a sum over them; a test that wants a count per round sets it back
    // to 0 first.
    OFImageView* makeView(CGRect frame) {
        auto* v = NSMakeAutoreleased<OFImageView>([&](OFImageView* o) { return o->initWithFrame(frame); });
        v->setImageDownloadInvocation(OFInvocation::invocationForTarget(counter, sel("fired")));
        return v;
    }

    // Runs the main loop in small steps of the manual clock (a request begun
    // on the main thread is pumped by a 2 ms timer there) until `done`: the
    // reply travels on real sockets, so real time passes too. False after 10 s.
    bool pumpUntil(const std::function<bool()>& done) {
        // The limit is measured in real time while the view's timers run on the manual clock. A
        // round adds 2 ms to the manual clock and sleeps at least 2 ms, so the 10 s allow at most
        // about 5000 rounds.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < until;) {
            // The clock moves before the condition is asked, so at least one step is taken even if
            // the condition already holds. Small steps also let a caller stop between the start of
            // a fade and its first tick, which is 33 ms, or some 16 steps, away.
            driver.advance(0.002);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Callers wrap the result in ASSERT_TRUE, so a reply that does not come ends the test here
        // and the later checks do not run on a view that is still loading.
        return false;
    }
    // Pumps for a while, for checks that something does not happen.
    void pumpFor(double seconds) {
        // The length is real time. The manual clock moves by about the same amount or less, since
        // a round can take longer than its 2 ms step.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            driver.advance(0.002);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Draws the view into a buffer as large as its bounds and reads one pixel. The coordinates are
    // the view's own, wherever it lies in its superview.
    static RenderedPixel pixel(OFImageView* view, int x, int y) {
        ViewRendering r(static_cast<int>(view->bounds().size.width), static_cast<int>(view->bounds().size.height));
        CGRect f = view->frame();
        // Drawn at its real origin the view would land shifted in the buffer, or outside it. It is
        // moved to 0,0 for the drawing and put back afterwards, so the caller sees the frame
        // unchanged.
        view->setFrame(CGRectMake(0, 0, f.size.width, f.size.height));
        r.draw(view);
        view->setFrame(f);
        return r.at(x, y);
    }

    // Declared first so that it outlives the cache scope and the server when the fixture is torn
    // down.
    UITestDriver driver;
    widgets::CacheScope cache;
    ImageTestServer server;
    WidgetCallCounter* counter = nullptr;
};

TEST_F(ImageViewTest, CachedUrlShowsAtOnceAndTellsTheOwnerBeforeReturning) {
    UIImage* cached = solidImage(8, 8, 0, 0, 1);
    const std::string url = server.url("/pic/red.png");
    // The cache is keyed by the full URL, the same string that is given to the view below.
    cache.put(url, cached);
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    view->setDefaultImage(solidImage(8, 8, 0.5f, 0.5f, 0.5f));
    // Nothing is pumped between this call and the checks, so the picture and the call to the owner
    // must both have happened inside setImageUrl. The grey default set before it shows that the
    // cached picture takes precedence.
    view->setImageUrl(url);
    EXPECT_EQ(view->image(), cached);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(view->inProgressRequest(), nullptr);
    // Gives a request begun by mistake 50 ms of real time to reach the server, and a second call
    // to the owner time to arrive. Without the wait the two checks below could pass too early.
    pumpFor(0.05);
    EXPECT_EQ(server.hits("/pic/red.png"), 0);
    EXPECT_EQ(counter->count, 1);
}

TEST_F(ImageViewTest, DownloadCrossFadesInOverEightTicksAndIsCached) {
    UIImage* grey = solidImage(8, 8, 0.5f, 0.5f, 0.5f);
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    view->setShouldScaleImageToFillRect(true);
    view->setCrossFadeDuration(0.25f);
    view->setDefaultImage(grey);
    const std::string url = server.url("/pic/red.png");
    // The request starts at once, but the reply needs the loop to run. Up to then the default
    // image stays on view.
    view->setImageUrl(url);
    EXPECT_EQ(view->image(), grey);
    EXPECT_NE(view->inProgressRequest(), nullptr);
    EXPECT_EQ(view->loadingView(), nullptr) << "a default image stands in for the spinner";
    // Stops as soon as the fade has begun and before its first tick. The counter already stands at
    // 1 here, so the owner is told when the download is in, not when the fade ends.
    ASSERT_TRUE(pumpUntil([&] { return view->imageFadingIn() != nullptr; }));
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(view->inProgressRequest(), nullptr);
    UIImage* downloaded = view->imageFadingIn();
    // Compares pointers: the cache holds the very image that is fading in, not a second decoding
    // of it.
    EXPECT_EQ(OFImageCache::sharedInstance()->fetch(url), downloaded);
    EXPECT_EQ(view->image(), grey);

    int ticks = 0;
    float previous = 0;
    // The limit of 20 turns a fade that does not end into a failed tick count below instead of an
    // endless loop.
    while (view->imageFadingIn() && ticks < 20) {
        driver.advance(kTick);
        ++ticks;
        // Asked again because the last tick clears the incoming image, after which there is no
        // rising alpha left to compare.
        if (view->imageFadingIn()) {
            EXPECT_GT(view->fadingImageAlpha(), previous);
            previous = view->fadingImageAlpha();
        }
        if (ticks == 4) {
            // Half-way the grey default and the red picture mix.
            const RenderedPixel p = pixel(view, 20, 20);
            // After 4 ticks a linear fade stands at 4/30 / 0.25, about 0.53. Red is then near 128
            // * 0.47 + 220 * 0.53 = 177 and green near 128 * 0.47 + 30 * 0.53 = 76. The wide
            // bounds leave room for rounding but exclude both pure pictures in red.
            EXPECT_GT(p.r, 140);
            EXPECT_LT(p.r, 200);
            EXPECT_GT(p.g, 70);
        }
    }
    // 0.25 s at 30 ticks a second is 7.5 ticks: after 7 ticks 0.233 s have passed, which is too
    // little, and the eighth reaches 0.267 s.
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(view->image(), downloaded);
    const RenderedPixel p = pixel(view, 20, 20);
    // The exact colour of the download shows that nothing of the grey is left under it.
    EXPECT_EQ(p.r, 220);
    EXPECT_EQ(p.g, 30);
    EXPECT_EQ(server.hits("/pic/red.png"), 1);
    EXPECT_EQ(counter->count, 1);
}

TEST_F(ImageViewTest, ZeroCrossFadeReplacesTheImageOnTheFirstTick) {
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    view->setImageUrl(server.url("/pic/green.png"));
    // A view made in code has a fade time of 0, yet the download still passes through
    // imageFadingIn. The swap is left to the timer, so image() changes one tick later and not on
    // arrival.
    ASSERT_TRUE(pumpUntil([&] { return view->imageFadingIn() != nullptr; }));
    UIImage* downloaded = view->imageFadingIn();
    driver.advance(kTick);
    EXPECT_EQ(view->image(), downloaded);
    EXPECT_EQ(view->imageFadingIn(), nullptr);
}

TEST_F(ImageViewTest, FailedLoadsEndOnTheDefaultImageAndStillTellTheOwner) {
    struct Case {
        const char* what;
        std::string url;
    };
    // Three ways to fail: the server has no such picture, it answers with something that is not a
    // picture, and the connection itself finds no listener. The view must end in the same state
    // after each.
    const Case cases[] = {
        {"not found", server.url("/pic/missing.png")},
        {"not an image", server.url("/notpng")},
        {"nobody listening", "http://127.0.0.1:1/pic/red.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pool per round, so that one case's view is gone before the next case starts and cannot
        // add to the shared counter.
        NSAutoreleasePool pool;
        counter->count = 0;
        UIImage* grey = solidImage(8, 8, 0.5f, 0.5f, 0.5f);
        OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
        view->setDefaultImage(grey);
        view->setImageUrl(c.url);
        // The counter is what to wait for here, because the owner is told of a failure as well,
        // while a picture fading in would be the mark of success.
        ASSERT_TRUE(pumpUntil([&] { return counter->count > 0; }));
        // One tick lets the fade timer do whatever it still has to do before the final state is
        // checked.
        driver.advance(kTick);
        EXPECT_EQ(view->image(), grey);
        EXPECT_EQ(view->imageFadingIn(), nullptr);
        EXPECT_EQ(view->inProgressRequest(), nullptr);
        // A little more pumping shows that a failure is reported once and not repeated.
        pumpFor(0.02);
        EXPECT_EQ(counter->count, 1);
    }
}

TEST_F(ImageViewTest, OnlyWebUrlsAreFetched) {
    // The list includes a bare path without a scheme and "httpx", which begins with "http" but is
    // another scheme, so comparing the first four letters would not be enough.
    const char* refused[] = {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "javascript:alert(1)", "/pic/red.png",
                             "httpx://127.0.0.1/"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        NSAutoreleasePool pool;
        counter->count = 0;
        UIImage* grey = solidImage(8, 8, 0.5f, 0.5f, 0.5f);
        OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
        view->setDefaultImage(grey);
        // Refusal is settled inside the call: with no pumping there is no request, the default
        // image shows and the owner has been told once. The view still keeps the refused string as
        // its URL.
        view->setImageUrl(url);
        EXPECT_EQ(view->image(), grey);
        EXPECT_EQ(view->inProgressRequest(), nullptr);
        EXPECT_EQ(counter->count, 1);
        EXPECT_EQ(view->imageUrl(), url);
    }
    // Upper-case schemes are still the web's.
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    std::string url = server.url("/pic/red.png");
    // Swaps the first four characters, turning "http" into "HTTP" and leaving host, port and path
    // as they were.
    url.replace(0, 4, "HTTP");
    view->setImageUrl(url);
    ASSERT_TRUE(pumpUntil([&] { return view->imageFadingIn() != nullptr; }));
}

TEST_F(ImageViewTest, WithoutDefaultImageASpinnerTurnsWhileLoading) {
    OFImageView* view = makeView(CGRectMake(0, 0, 60, 60));
    view->setShouldShowLoadingIndicator(true);
    // The server keeps replies under /held/ back until release() is called, so the spinner can be
    // examined for as long as the test needs.
    view->setImageUrl(server.url("/held/red.png"));
    ASSERT_NE(view->loadingView(), nullptr);
    EXPECT_TRUE(view->loadingView()->isAnimating());
    // The middle of a 60 by 60 view, in the view's own coordinates.
    EXPECT_EQ(view->loadingView()->center().x, 30);
    EXPECT_EQ(view->loadingView()->center().y, 30);
    // Waits until the request has arrived, so that release() below answers one that is really
    // being held.
    ASSERT_TRUE(pumpUntil([&] { return server.waiting() == 1; }));
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return view->imageFadingIn() != nullptr; }));
    // With no fade time a single tick finishes the change: the picture is in and the spinner has
    // been taken away.
    driver.advance(kTick);
    EXPECT_EQ(view->loadingView(), nullptr);
    EXPECT_NE(view->image(), nullptr);

    // Made in code the view shows no spinner unless asked.
    OFImageView* plain = makeView(CGRectMake(0, 0, 60, 60));
    plain->setImageUrl(server.url("/pic/green.png"));
    EXPECT_EQ(plain->loadingView(), nullptr);
    // Two calls in all, one from the first view and one from this view. Waiting for it also lets
    // the second download finish inside the test.
    ASSERT_TRUE(pumpUntil([&] { return counter->count == 2; }));
}

TEST_F(ImageViewTest, LeavingTheScreenCancelsTheDownloadAndComingBackAsksAgain) {
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    OFImageView* view = makeView(CGRectMake(10, 10, 40, 40));
    UIImage* grey = solidImage(8, 8, 0.5f, 0.5f, 0.5f);
    view->setDefaultImage(grey);
    window->addSubview(view);
    view->setImageUrl(server.url("/held/red.png"));
    ASSERT_TRUE(pumpUntil([&] { return server.waiting() == 1; }));
    // Running requests are counted per class, so this number covers the image views' requests. It
    // goes back to 0 below when the view leaves the window.
    EXPECT_EQ(OFRequestHandlesForModule::handleCount(OFImageView::staticClass()), 1u);

    // A reference of the test's own, because removeFromSuperview gives up the one held by the
    // superview and the view is used again afterwards.
    Ref<OFImageView> keep(view);
    view->removeFromSuperview();
    EXPECT_EQ(view->inProgressRequest(), nullptr);
    EXPECT_EQ(OFRequestHandlesForModule::handleCount(OFImageView::staticClass()), 0u);
    // The held reply is let go after the cancelling. It must change nothing: no picture, no fade,
    // and no call to the owner, since cancelling is silent.
    server.release();
    pumpFor(0.2);
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(view->image(), grey);
    EXPECT_EQ(view->imageFadingIn(), nullptr);

    // No new setImageUrl is needed: the view has kept its URL and starts a fresh request on
    // entering the window again.
    window->addSubview(view);
    EXPECT_NE(view->inProgressRequest(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return counter->count == 1; }));
    driver.advance(0.5);
    EXPECT_NE(view->image(), grey);
    // The cancelled request had reached the server too, so the two downloads make two hits.
    EXPECT_EQ(server.hits("/held/red.png"), 2);
    window->setHidden(true);
}

TEST_F(ImageViewTest, AViewDestroyedWhileLoadingHearsNothing) {
    {
        NSAutoreleasePool pool;
        OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
        view->setCrossFadeDuration(0.25f);
        view->setImageUrl(server.url("/held/red.png"));
        ASSERT_TRUE(pumpUntil([&] { return server.waiting() == 1; }));
        // Also one in the middle of a fade.
        OFImageView* fading = makeView(CGRectMake(0, 0, 40, 40));
        // A fade of 1 s takes about 30 ticks, so after the single tick below the view is destroyed
        // with its timer still running.
        fading->setCrossFadeDuration(1);
        fading->setImageUrl(server.url("/pic/green.png"));
        ASSERT_TRUE(pumpUntil([&] { return fading->imageFadingIn() != nullptr; }));
        driver.advance(kTick);
        // The fading view's finished download has already been counted. From 0 again, a call that
        // comes after the views are gone will show.
        counter->count = 0;
    }  // the pool drains: both views go
    // The destroyed view must have given up its request handle by itself, as nothing else here
    // cancels it.
    EXPECT_EQ(OFRequestHandlesForModule::handleCount(OFImageView::staticClass()), 0u);
    server.release();
    pumpFor(0.2);
    // Half a second of manual clock is time for about 15 more ticks. A fade timer left behind by
    // the destroyed view would fire here.
    driver.advance(0.5);
    EXPECT_EQ(counter->count, 0);
}

TEST_F(ImageViewTest, FacebookMarkNeedsRoomAndSitsInsideTheCorner) {
    // The mark is looked up by its file name, so a cache entry under that name supplies it. Its
    // width of 12 is what the frame checks below count on.
    cache.put("OFProfilePictureFacebookIcon.png", solidImage(12, 12, 0.2f, 0.3f, 0.7f));
    struct Case {
        float side;
        bool shown;
    };
    // 35 and 36 stand on either side of the limit: at 36 the mark appears, one point less and it
    // does not.
    for (Case c : {Case{30, false}, Case{35, false}, Case{36, true}, Case{50, true}}) {
        SCOPED_TRACE(c.side);
        OFImageView* view = makeView(CGRectMake(5, 5, c.side, c.side));
        view->setUseFacebookOverlay(true);
        view->setImage(solidImage(8, 8, 1, 1, 1));
        if (!c.shown) {
            EXPECT_EQ(view->facebookOverlay(), nullptr);
            continue;
        }
        ASSERT_NE(view->facebookOverlay(), nullptr);
        const CGRect f = view->facebookOverlay()->frame();
        // The mark ends one point inside the right and bottom edges. For a side of 36 it lies from
        // 23 to 35. The view's own offset of 5,5 must not enter, as the frame is in the view's
        // coordinates.
        EXPECT_EQ(f.origin.x + f.size.width, c.side - 1);
        EXPECT_EQ(f.origin.y + f.size.height, c.side - 1);
        EXPECT_EQ(f.size.width, 12);
    }
    // The default image is never marked, a grown view follows, a shrunk one drops it.
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    view->setUseFacebookOverlay(true);
    view->setDefaultImage(solidImage(8, 8, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(view->facebookOverlay(), nullptr);
    view->setImage(solidImage(8, 8, 1, 1, 1));
    ASSERT_NE(view->facebookOverlay(), nullptr);
    // Resizing alone must place the mark anew: 60 - 12 - 1 = 47 from the left.
    view->setFrame(CGRectMake(0, 0, 60, 60));
    ASSERT_NE(view->facebookOverlay(), nullptr);
    EXPECT_EQ(view->facebookOverlay()->frame().origin.x, 60 - 12 - 1);
    view->setFrame(CGRectMake(0, 0, 30, 30));
    EXPECT_EQ(view->facebookOverlay(), nullptr);
    // Back to a size with room for the mark, so that its absence below comes from the switch and
    // not from the size.
    view->setFrame(CGRectMake(0, 0, 40, 40));
    view->setUseFacebookOverlay(false);
    EXPECT_EQ(view->facebookOverlay(), nullptr);
}

TEST_F(ImageViewTest, RoundedCornersClipAndFrameSharpCornersDoNeither) {
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    view->setShouldScaleImageToFillRect(true);
    view->setCornerRadius(10);
    view->setImage(solidImage(8, 8, 1, 0, 0));
    ASSERT_NE(view->borderPath(), nullptr);
    ASSERT_NE(view->imageFrame(), nullptr);
    const CGRect f = view->imageFrame()->frame();
    // The frame picture reaches beyond the 40 by 40 view by 7 on the left, 5 on top, 5 on the
    // right and 9 at the bottom: 7 + 40 + 5 = 52 wide and 5 + 40 + 9 = 54 high.
    EXPECT_EQ(f.origin.x, -7);
    EXPECT_EQ(f.origin.y, -5);
    EXPECT_EQ(f.size.width, 52);
    EXPECT_EQ(f.size.height, 54);
    view->setUnframed(true);  // probe the picture itself
    EXPECT_EQ(view->imageFrame(), nullptr);
    // Clipping does not depend on the frame: without it the rounded path is still there.
    EXPECT_NE(view->borderPath(), nullptr);
    // The corner's circle has its centre at 10,10. The middle of pixel 0,0 is about 13.4 away from
    // it and that of pixel 1,1 about 12.0, both more than the radius of 10. Pixel 20,0 lies on the
    // straight part of the edge.
    EXPECT_EQ(pixel(view, 0, 0).a, 0) << "outside the radius";
    EXPECT_EQ(pixel(view, 1, 1).a, 0);
    EXPECT_EQ(pixel(view, 20, 0).a, 255) << "the edge's middle";
    EXPECT_EQ(pixel(view, 20, 20).r, 255);

    view->setUseSharpCorners(true);
    EXPECT_EQ(view->borderPath(), nullptr);
    EXPECT_EQ(view->imageFrame(), nullptr);
    EXPECT_EQ(pixel(view, 0, 0).a, 255);
    // Sharp corners and unframed each suppress the frame by themselves, so it returns when both
    // are off.
    view->setUnframed(false);
    EXPECT_EQ(view->imageFrame(), nullptr) << "sharp corners still";
    view->setUseSharpCorners(false);
    EXPECT_NE(view->borderPath(), nullptr);
    EXPECT_NE(view->imageFrame(), nullptr);

    // Nothing to show, no frame.
    OFImageView* empty = makeView(CGRectMake(0, 0, 40, 40));
    EXPECT_EQ(empty->imageFrame(), nullptr);
    EXPECT_EQ(pixel(empty, 20, 20).a, 0);
}

TEST_F(ImageViewTest, ImageAtItsOwnSizeSitsInTheMiddle) {
    OFImageView* view = makeView(CGRectMake(0, 0, 40, 40));
    view->setUseSharpCorners(true);
    view->setImage(solidImage(10, 10, 0, 1, 0));
    EXPECT_EQ(pixel(view, 20, 20).g, 255);
    // A 10 by 10 picture in a 40 by 40 view starts at (40 - 10) / 2 = 15 and covers pixels 15 to
    // 24. Pixels 14 and 25 are therefore the first empty ones on either side.
    EXPECT_EQ(pixel(view, 15, 15).g, 255);
    EXPECT_EQ(pixel(view, 14, 14).a, 0);
    EXPECT_EQ(pixel(view, 25, 25).a, 0);
    view->setShouldScaleImageToFillRect(true);
    view->setNeedsDisplay();
    EXPECT_EQ(pixel(view, 1, 1).g, 255);
}

TEST_F(ImageViewTest, OnlyASingleTapSendsTouchUpInside) {
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    OFImageView* view = makeView(CGRectMake(100, 100, 60, 60));
    window->addSubview(view);
    // A separate counter for taps, since the fixture's counter is tied to downloads.
    auto* taps = NSCreate<WidgetCallCounter>();
    view->addTarget(taps, sel("fired"), UIControlEventTouchUpInside);
    driver.tap(view);
    EXPECT_EQ(taps->count, 1);
    driver.tap(view);  // at once: the second tap of a double tap
    EXPECT_EQ(taps->count, 1);
    // The swallowed second tap must still end cleanly and leave the control neither highlighted
    // nor tracking.
    EXPECT_FALSE(view->isHighlighted());
    EXPECT_FALSE(view->isTracking());
    // A second's pause makes the next tap a single one again, which brings the count to 2.
    driver.advance(1);
    driver.tap(view);
    EXPECT_EQ(taps->count, 2);
    // A null selector with the mask for all events takes off whatever this target was registered
    // for.
    view->removeTarget(taps, nullptr, UIControlEventAllEvents);
    window->setHidden(true);
    UIWindow::resignKeyWindow();
    // Taps opened the display; later tests choose other screen profiles.
    GLDisplay::shared().close();
}

TEST_F(ImageViewTest, FromALayoutItSpinsFadesAndScales) {
    // A row gives class, name, frame and attributes, and the objects come back in the order of the
    // rows. Neither row sets spinner, fade time or scaling, so the values checked below are what
    // loading from a layout gives by itself.
    NSArray* objects = widgets::loadNib(
        {{"OFImageView", "picture", "0,0,48,48", {{"cornerRadius", "8"}}},
         {"OFImageView", "flat", "0,0,48,48", {{"useSharpCorners", "true"}, {"unframed", "true"}}}});
    ASSERT_NE(objects, nullptr);
    auto* picture = NSCast<OFImageView>(objects->objectAtIndex(0));
    auto* flat = NSCast<OFImageView>(objects->objectAtIndex(1));
    ASSERT_TRUE(picture && flat);
    EXPECT_TRUE(picture->shouldShowLoadingIndicator());
    EXPECT_FLOAT_EQ(picture->crossFadeDuration(), 0.25f);
    EXPECT_TRUE(picture->shouldScaleImageToFillRect());
    EXPECT_EQ(picture->cornerRadius(), 8);
    EXPECT_NE(picture->borderPath(), nullptr);
    EXPECT_TRUE(flat->useSharpCorners());
    EXPECT_TRUE(flat->unframed());
    EXPECT_EQ(flat->borderPath(), nullptr);
    // Made in code: none of the three.
    OFImageView* coded = makeView(CGRectMake(0, 0, 48, 48));
    EXPECT_FALSE(coded->shouldShowLoadingIndicator());
    EXPECT_EQ(coded->crossFadeDuration(), 0);
    EXPECT_FALSE(coded->shouldScaleImageToFillRect());

    // A layout's negative radius is refused.
    EXPECT_EQ(widgets::loadNib({{"OFImageView", "bad", "0,0,48,48", {{"cornerRadius", "-3"}}}}), nullptr);
}

TEST_F(ImageViewTest, ProfilePicturesFollowTheUserAndTheContentSetting) {
    UIImage* self = solidImage(50, 50, 0, 1, 0);
    UIImage* other = solidImage(50, 50, 0, 0, 1);
    UIImage* picture = solidImage(50, 50, 1, 0, 0);
    cache.put("OFProfileIconDefaultSelf.png", self);
    cache.put("OFProfileIconDefault.png", other);
    cache.put("OFProfilePictureFacebookIcon.png", solidImage(14, 14, 0.2f, 0.3f, 0.7f));
    const std::string url = server.url("/pic/red.png");
    // With the user's picture already cached under its URL, the calls below show their result at
    // once and no pumping is needed.
    cache.put(url, picture);
    OFUser* friendUser = NSCreate<OFUser>();
    friendUser->setResourceId("4711");
    friendUser->setProfilePictureUrl(url);
    friendUser->setUsesFacebookProfilePicture(true);

    OFImageView* view = makeView(CGRectMake(0, 0, 50, 50));
    // Without a running client, user content is not allowed: the default and no URL.
    view->useProfilePictureFromUser(friendUser);
    EXPECT_EQ(view->image(), other);
    EXPECT_EQ(view->imageUrl(), "");
    EXPECT_EQ(view->facebookOverlay(), nullptr);

    // With a client running the same call on the same user now takes the user's picture, and the
    // Facebook mark with it. The instance is shared by the whole process, so it is destroyed again
    // at the end.
    VuzoVedev::createSharedInstance();
    view->useProfilePictureFromUser(friendUser);
    EXPECT_EQ(view->defaultImage(), other);
    EXPECT_EQ(view->image(), picture);
    EXPECT_EQ(view->imageUrl(), url);
    EXPECT_NE(view->facebookOverlay(), nullptr);

    OFUser* local = NSCreate<OFUser>();
    // The user with the id "0" gets the default picture meant for oneself. The mark of the
    // previous user must go along with that user's picture.
    local->setResourceId("0");
    view->useProfilePictureFromUser(local);
    EXPECT_EQ(view->image(), self);
    EXPECT_EQ(view->facebookOverlay(), nullptr);

    view->useProfilePictureFromUser(nullptr);
    EXPECT_EQ(view->image(), other);
    EXPECT_EQ(view->imageUrl(), "");

    view->useGameCenterProfilePicture();
    EXPECT_EQ(view->imageFrameFileName(), "OFGameCenterProfileFrame.png");
    EXPECT_NE(view->imageFrame(), nullptr);
    // Going back to a user's picture must also undo the frame that the Game Center picture had
    // set.
    view->useProfilePictureFromUser(nullptr);
    EXPECT_EQ(view->imageFrameFileName(), "");
    VuzoVedev::destroySharedInstance();
}

}  // namespace
