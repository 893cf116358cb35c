// A page with a clear background in a web view over a frame of the game's
// look, composited by the view layer into a real GL framebuffer and read
// back: the page where the view is, the game round it and through the
// page's clear parts, and a change the page makes by script in the next
// frames. With BIRD_WRITE_REVIEW set the frame is written to
// tests/platform/review/web-view-over-game.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "Network/NSURLRequest.h"
#include "TestPaths.h"
#include "StandInGameFrame.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "WebKit/UIWebView.h"

namespace {

constexpr int kW = 480, kH = 320;

struct Pixel {
    int r, g, b;
    bool near(Pixel o, int tol = 4) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
};

bool spinGameFrameUntil(const std::function<bool()>& done, double bound) {
    double until = NSClock::monotonic() + bound;
    while (!done()) {
        if (NSClock::monotonic() > until) return false;
        NSAutoreleasePool pool;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

class Finished : public UIWebViewDelegate {
public:
    int finished = 0, failed = 0;
    void webViewDidFinishLoad(UIWebView*) override { ++finished; }
    void webViewDidFailLoadWithError(UIWebView*, NSError*) override { ++failed; }
};

}  // namespace

TEST(WebViewOverGameFrame, PageComposedOverTheGameAndFollowsScript) {
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "web engine unavailable";
    GLTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    NSAutoreleasePool pool;
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    window->makeVisible();
    UIView* game = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    window->addSubview(game);
    const CGRect where = CGRectMake(60, 40, 360, 240);
    UIWebView* web = NSMakeAutoreleased<UIWebView>([&](UIWebView* v) { return v->initWithFrame(where); });
    web->setOpaque(false);
    Finished delegate;
    web->setDelegate(&delegate);
    window->addSubview(web);
    web->loadRequest(NSURLRequest::requestWithURL("file://" + fixturePath("web/panel.html")));
    ASSERT_TRUE(spinGameFrameUntil([&] { return delegate.finished + delegate.failed > 0; }, 30));
    ASSERT_EQ(delegate.failed, 0);

    std::vector<uint8_t> frame(static_cast<size_t>(kW) * kH * 4);
    auto composite = [&] {
        drawStandInGameFrame();
        UIViewCompositor::shared().compositeOver(game, kW, kH);
        std::vector<uint8_t> rows(frame.size());
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < kH; ++y)
            std::copy_n(&rows[static_cast<size_t>(kH - 1 - y) * kW * 4], kW * 4, &frame[static_cast<size_t>(y) * kW * 4]);
    };
    auto at = [&](int x, int y) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * kW + x) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    const Pixel panel{20, 26, 42}, sky{107, 170, 230};
    // The panel's body (left of its text) in the middle of the view's left edge: x 60+20+6, y 40+20+150.
    const int px = 86, py = 210;
    ASSERT_TRUE(spinGameFrameUntil([&] { composite(); return at(px, py).near(panel); }, 10))
        << at(px, py).r << "," << at(px, py).g << "," << at(px, py).b;
    if (getenv("BIRD_WRITE_REVIEW")) {
        EXPECT_TRUE(writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/web-view-over-game.png",
                                 frame.data(), kW, kH));
    }
    // Outside the view, and inside it where the page is clear: the game.
    const Pixel ground{60, 150, 60};
    EXPECT_TRUE(at(90, 20).near(sky));
    EXPECT_TRUE(at(30, 300).near(ground));
    EXPECT_TRUE(at(90, 50).near(sky)) << at(90, 50).r << "," << at(90, 50).g << "," << at(90, 50).b;
    EXPECT_TRUE(at(415, 275).near(ground)) << at(415, 275).r << "," << at(415, 275).g << "," << at(415, 275).b;
    // The heading's orange is on the panel.
    int orange = 0;
    for (int y = 74; y < 104; ++y)
        for (int x = 96; x < 200; ++x) orange += at(x, y).r > 200 && at(x, y).g > 120 && at(x, y).g < 200 && at(x, y).b < 90;
    EXPECT_GT(orange, 30);

    // A change by script shows within the next frames.
    web->stringByEvaluatingJavaScriptFromString("document.getElementById('panel').style.background = 'rgb(150, 20, 30)'");
    double start = NSClock::monotonic();
    EXPECT_TRUE(spinGameFrameUntil([&] { composite(); return at(px, py).near(Pixel{150, 20, 30}); }, 5));
    RecordProperty("script_to_composited_ms", static_cast<int>((NSClock::monotonic() - start) * 1000));
    web->setDelegate(nullptr);
    window->setHidden(true);
    UIWindow::resignKeyWindow();
    UIViewCompositor::shared().compositeOver(nullptr, kW, kH);
}
