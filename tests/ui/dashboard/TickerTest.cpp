// The news ticker: one message at a time at 75 points a second, the close
// button, and the proxy that hands the messages out in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "OFTickerProxy.h"
#include "OFTabbedDashboardController.h"
#include "OFTickerView.h"
#include "../support/ReviewPictures.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewCompositor.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"

namespace {

struct TickerDelegate : OFTickerViewDelegate {
    int finished = 0;
    int closes = 0;
    bool handlesClose = true;
    void textFinishedScrolling() override { ++finished; }
    bool respondsToXPressed() const override { return handlesClose; }
    void onXPressed() override { ++closes; }
};

struct TickerRecipient : OFTickerProxyRecipient {
    std::vector<std::string> got;
    void newTickerMessage(const std::string& m) override { got.push_back(m); }
};

// A clear view in the window, turned into the landscape the game plays in,
// as the dashboard is.
UIView* turnedLandscape(UIWindow* window) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto* landscape = NSMakeAutoreleased<UIView>(
        [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, screen.size.height, screen.size.width)); });
    landscape->setBackgroundColor(UIColor::clearColor());
    landscape->setCenter(CGPointMake(CGRectGetMidX(screen), CGRectGetMidY(screen)));
    landscape->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI / 2)));
    window->addSubview(landscape);
    return landscape;
}

}  // namespace

TEST(Ticker, AMessageCrossesTheStripAtSeventyFivePointsASecondAndLaterTextsWait) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    window->makeVisible();
    TickerDelegate delegate;
    auto* ticker = NSMakeAutoreleased<OFTickerView>(
        [&](OFTickerView* t) { return t->initWithDelegate(&delegate, CGRectMake(0, 0, 480, 24)); });
    window->addSubview(ticker);

    ticker->setText("Mira beat your best run in the cave: 12,480");
    ASSERT_NE(ticker->label(), nullptr);
    const float textWidth = ticker->label()->bounds().size.width;
    EXPECT_GT(textWidth, 50.0f);
    EXPECT_NEAR(ticker->scrollDuration(), (textWidth + 480.0) / 75.0, 1e-4);
    // A 150-point message in this strip takes (150 + 480) / 75 = 8.4 s.
    EXPECT_NEAR((150.0 + 480.0) / OFTickerView::kPointsPerSecond, 8.4, 1e-6);

    ticker->setText("dropped");
    EXPECT_EQ(ticker->text(), "Mira beat your best run in the cave: 12,480");

    // Halfway the label has moved left by half its run.
    driver.advance(ticker->scrollDuration() / 2);
    const float tx = ticker->label()->layer()->presentationState().transform.tx;
    EXPECT_NEAR(tx, (480.0f - textWidth) / 2, 8.0f);
    EXPECT_EQ(delegate.finished, 0);
    driver.advance(ticker->scrollDuration() / 2 + 0.1);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_FALSE(ticker->scrollInProgress());
    EXPECT_EQ(ticker->label(), nullptr);
    EXPECT_EQ(ticker->text(), "");

    // Markup is no markup: the text shows as it came.
    ticker->setText("<b>bold</b> & \"quoted\"");
    EXPECT_EQ(ticker->label()->text(), "<b>bold</b> & \"quoted\"");
    // The scroll outlives this test's delegate.
    ticker->setDelegate(nullptr);
    window->setHidden(true);
}

// A long message fills the strip; how much the text changes each column of
// the crop (the same frames with the label hidden as reference), summed over
// several scroll positions so that the glyphs' own gaps even out. It fades
// out before the close button and, where it leaves, past the strip's icon:
// a hard cut there left a letter or two of a leaving line standing alone.
// The phone's strip is the review picture ticker-fade.png.
TEST(Ticker, TheMessageFadesAtBothEndsOfTheStripInsteadOfEndingInHardCuts) {
    NSAutoreleasePool pool;
    review::ArtBundle art;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        UITestDriver driver(profile, 3);
        auto* window = NSMakeAutoreleased<UIWindow>(
            [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeVisible();
        UIView* landscape = turnedLandscape(window);
        const float width = landscape->bounds().size.width;
        auto* ticker = NSMakeAutoreleased<OFTickerView>(
            [&](OFTickerView* t) { return t->initWithDelegate(nullptr, CGRectMake(0, 0, width, 24)); });
        landscape->addSubview(ticker);
        ticker->setText(std::string(120, 'W'));
        // Past the point where the message's head has crossed the whole strip.
        driver.advance((width + 40) / OFTickerView::kPointsPerSecond);

        const CGRect crop = ticker->cropView()->frame();
        const int x0 = static_cast<int>(crop.origin.x), x1 = static_cast<int>(crop.origin.x + crop.size.width);
        std::vector<double> change(static_cast<size_t>(x1 - x0), 0);
        if (std::string(profile) == "iphone") {
            ASSERT_TRUE(review::shoot(driver, window, "ticker-fade.png"));
        }
        for (int step = 0; step < 8; ++step) {
            driver.advance(1.5 / OFTickerView::kPointsPerSecond);
            std::vector<UITestDriver::Pixel> shown;
            for (bool hidden : {false, true}) {
                ticker->label()->setHidden(hidden);
                ASSERT_TRUE(driver.screenshot(""));
                for (int x = x0; x < x1; ++x)
                    for (int y = 2; y < 22; ++y) {
                        const CGPoint at = UITestDriver::landscapePoint(
                            ticker->convertPointToWindow(CGPointMake(x + 0.5f, y + 0.5f)));
                        const UITestDriver::Pixel p =
                            driver.screenshotPixel(static_cast<int>(at.x), static_cast<int>(at.y));
                        if (!hidden) {
                            shown.push_back(p);
                            continue;
                        }
                        const UITestDriver::Pixel& q = shown[static_cast<size_t>((x - x0) * 20 + (y - 2))];
                        change[static_cast<size_t>(x - x0)] += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                    }
            }
            ticker->label()->setHidden(false);
        }
        auto mean = [&](int from, int to) {  // columns [from, to) counted from the crop's right edge
            double sum = 0;
            for (int i = from; i < to; ++i) sum += change[change.size() - 1 - static_cast<size_t>(i)];
            return sum / (to - from);
        };
        const double middle = mean(60, 120);
        ASSERT_GT(middle, 0) << "the message shows in the strip";
        // The text falls off towards the button and is all but gone at the edge.
        EXPECT_LT(mean(0, 3), 0.15 * middle);
        EXPECT_LT(mean(0, 6), mean(6, 12));
        EXPECT_LT(mean(6, 12), 0.9 * middle);
        // Clear of the fade the message shows at full strength.
        EXPECT_GT(mean(24, 40), 0.7 * middle);
        // The same where it leaves, counted from the crop's left edge.
        auto meanFromLeft = [&](int from, int to) {
            double sum = 0;
            for (int i = from; i < to; ++i) sum += change[static_cast<size_t>(i)];
            return sum / (to - from);
        };
        EXPECT_LT(meanFromLeft(0, 3), 0.15 * middle);
        EXPECT_LT(meanFromLeft(0, 6), meanFromLeft(6, 12));
        EXPECT_LT(meanFromLeft(6, 12), 0.9 * middle);
        EXPECT_GT(meanFromLeft(24, 40), 0.7 * middle);
        ticker->setDelegate(nullptr);
        window->setHidden(true);
    }
}

// The first fading quad costs the GL a program of its own; the strip's first
// frame, which comes with the dashboard's first, has it made before any
// message arrives, and only a strip that fades does.
TEST(Ticker, TheFadeIsMadeReadyWithTheEmptyStripNotWithItsFirstMessage) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    auto* window = NSMakeAutoreleased<UIWindow>(
        [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    window->makeVisible();
    UIView* landscape = turnedLandscape(window);
    UIViewCompositor& compositor = UIViewCompositor::shared();
    // Whatever an earlier context made is not this one's.
    ASSERT_TRUE(driver.screenshot(""));
    compositor.purge();

    // A clipping view without a fade, with contents in it: nothing to make ready.
    auto* crop = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 200, 24)); });
    crop->setClipsToBounds(true);
    auto* inside = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 24)); });
    inside->setBackgroundColor(UIColor::whiteColor());
    crop->addSubview(inside);
    landscape->addSubview(crop);
    ASSERT_TRUE(driver.screenshot(""));
    EXPECT_FALSE(compositor.fadedDrawReady());

    auto* ticker = NSMakeAutoreleased<OFTickerView>(
        [&](OFTickerView* t) { return t->initWithDelegate(nullptr, CGRectMake(0, 40, 480, 24)); });
    landscape->addSubview(ticker);
    ASSERT_EQ(ticker->label(), nullptr);
    ASSERT_TRUE(driver.screenshot(""));
    EXPECT_TRUE(compositor.fadedDrawReady()) << "made on the strip's first frame, with no message yet";

    // The message then fades as before: what the label changes in a column
    // of the crop (against the frame without it), clear of the fade and at the edge.
    ticker->setText(std::string(60, 'W'));
    driver.advance(480.0 / OFTickerView::kPointsPerSecond);
    const CGRect cropFrame = ticker->cropView()->frame();
    auto columns = [&](float from, float to) {
        std::vector<UITestDriver::Pixel> pixels;
        for (float x = from; x < to; x += 1)
            for (float y = 2; y < 22; y += 1) {
                const CGPoint at = UITestDriver::landscapePoint(ticker->convertPointToWindow(CGPointMake(x + 0.5f, y + 0.5f)));
                pixels.push_back(driver.screenshotPixel(static_cast<int>(at.x), static_cast<int>(at.y)));
            }
        return pixels;
    };
    auto change = [&](float from, float to) {
        ticker->label()->setHidden(false);
        EXPECT_TRUE(driver.screenshot(""));
        const std::vector<UITestDriver::Pixel> shown = columns(from, to);
        ticker->label()->setHidden(true);
        EXPECT_TRUE(driver.screenshot(""));
        const std::vector<UITestDriver::Pixel> bare = columns(from, to);
        ticker->label()->setHidden(false);
        double sum = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            sum += std::abs(shown[i].r - bare[i].r) + std::abs(shown[i].g - bare[i].g) + std::abs(shown[i].b - bare[i].b);
        return sum / (to - from);
    };
    const double middle = change(cropFrame.origin.x + 100, cropFrame.origin.x + 160);
    const double edge = change(CGRectGetMaxX(cropFrame) - 3, CGRectGetMaxX(cropFrame));
    EXPECT_GT(middle, 0) << "the message shows";
    EXPECT_LT(edge, 0.15 * middle) << "and all but vanishes at the strip's edge";
    ticker->setDelegate(nullptr);
    window->setHidden(true);
}

TEST(Ticker, TheCloseButtonCallsOnlyADelegateThatHandlesIt) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    window->makeVisible();
    for (bool handles : {true, false}) {
        TickerDelegate delegate;
        delegate.handlesClose = handles;
        auto* ticker = NSMakeAutoreleased<OFTickerView>(
            [&](OFTickerView* t) { return t->initWithDelegate(&delegate, CGRectMake(0, 0, 480, 24)); });
        window->addSubview(ticker);
        EXPECT_GT(ticker->xButton()->frame().size.width, 0.0f);
        driver.tap(ticker->xButton());
        EXPECT_EQ(delegate.closes, handles ? 1 : 0);
        ticker->setDelegate(nullptr);
        ticker->removeFromSuperview();
    }
    window->setHidden(true);
}

TEST(Ticker, TheProxyCyclesItsMessagesAndQueuedOnesGoFirst) {
    OFTickerProxy* proxy = OFTickerProxy::instance();
    proxy->reset();
    TickerRecipient r;
    // Before any list the recipient waits and is served by the download.
    OFTickerProxy::getNextMessage(&r);
    EXPECT_TRUE(r.got.empty());
    proxy->_tickerMessagesReceived({"one", "two", "three"});
    for (int i = 0; i < 3; ++i) OFTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.got, (std::vector<std::string>{"one", "two", "three", "one"}));

    OFTickerProxy::queueNewMessage("news");
    r.got.clear();
    for (int i = 0; i < 4; ++i) OFTickerProxy::getNextMessage(&r);
    // The index stays where it was; the queued message comes when it wraps to the front.
    EXPECT_EQ(r.got, (std::vector<std::string>{"one", "two", "three", "news"}));

    // A recipient that went away is not served by a late download.
    proxy->reset();
    TickerRecipient gone;
    OFTickerProxy::getNextMessage(&gone);
    OFTickerProxy::neverMind(&gone);
    proxy->_tickerMessagesReceived({"late"});
    EXPECT_TRUE(gone.got.empty());
    // An empty download hands out nothing and fetches no more.
    proxy->_tickerMessagesReceived({});
    OFTickerProxy::getNextMessage(&r);
    EXPECT_TRUE(proxy->hasMessages());
    proxy->reset();
}

// Nothing under the strip shows through it anywhere, the close button's
// column included: the same frame over two different backdrops is the same
// inside the strip's bounds.
TEST(Ticker, TheStripAndItsCloseButtonCoverWhatLiesBeneathToTheirEdges) {
    NSAutoreleasePool pool;
    review::ArtBundle art;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        UITestDriver driver(profile, 3);
        auto* window = NSMakeAutoreleased<UIWindow>(
            [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeVisible();
        UIView* landscape = turnedLandscape(window);
        const float width = landscape->bounds().size.width;
        auto* ticker = NSMakeAutoreleased<OFTickerView>([&](OFTickerView* t) {
            return t->initWithDelegate(nullptr, CGRectMake(0, 0, width, OFTabbedDashboardController::kTickerHeight));
        });
        landscape->addSubview(ticker);
        const CGSize size = ticker->bounds().size;
        ASSERT_GT(ticker->xButton()->frame().size.width, 0) << "the close button has its art";
        std::vector<UITestDriver::Pixel> over[2];
        for (int backdrop = 0; backdrop < 2; ++backdrop) {
            landscape->setBackgroundColor(backdrop ? UIColor::colorWithRed(1, 0, 1, 1) : UIColor::colorWithRed(0, 1, 0, 1));
            ASSERT_TRUE(driver.screenshot(""));
            for (int y = 0; y < static_cast<int>(size.height); ++y)
                for (int x = 0; x < static_cast<int>(size.width); ++x) {
                    const CGPoint at =
                        UITestDriver::landscapePoint(ticker->convertPointToWindow(CGPointMake(x + 0.5f, y + 0.5f)));
                    over[backdrop].push_back(driver.screenshotPixel(static_cast<int>(at.x), static_cast<int>(at.y)));
                }
        }
        int seeThrough = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < over[0].size(); ++i) {
            const auto &a = over[0][i], &b = over[1][i];
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            if (seeThrough++ == 0)
                firstX = static_cast<int>(i % static_cast<size_t>(size.width)),
                firstY = static_cast<int>(i / static_cast<size_t>(size.width));
        }
        EXPECT_EQ(seeThrough, 0) << "the backdrop shows through first at x " << firstX << ", y " << firstY << " of "
                                 << size.width << " x " << size.height;
        window->setHidden(true);
    }
}
