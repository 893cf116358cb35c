// The view layer over a running scene, through the whole chain: the director
// draws, the GL view's present composites the alert over the frame, and real
// mouse events go through the platform's touch input to the alert first and
// to the scene's touch dispatcher only when no view takes them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCLayerColor.h"
#include "DirectorTestSupport.h"
#include "GL/GLScreenshot.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

class AlertSceneInput : public CCLayer {
    NS_CLASS(AlertSceneInput, CCLayer)
    int began = 0;
    void ccTouchesBegan(UITouchSet*, UIEvent*) override { ++began; }
};

class AlertSceneAnswers : public UIAlertViewDelegate {
public:
    std::vector<int> clicked;
    void alertViewClickedButtonAtIndex(UIAlertView*, int i) override { clicked.push_back(i); }
};

// A mouse click at a screen (portrait) point, through SDL and the application's event pump.
void clickAt(CGPoint screenPoint) {
    const CGPoint w = GLDisplay::shared().windowPointForViewPoint(screenPoint);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = GLDisplay::shared().windowID();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(w.x);
        e.button.y = static_cast<Sint32>(w.y);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        UIApplication::sharedApplication()->pumpEvents();
    }
}

CGPoint middleOfButton(UIAlertView* alert, int index) {
    const CGRect r = alert->buttonRect(index);
    return alert->convertPointToWindow(CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
}

}  // namespace

NS_IMPLEMENT_CLASS(AlertSceneInput, CCLayer, cls.method("ccTouchesBegan:withEvent:", &AlertSceneInput::ccTouchesBegan);)

class AlertOverSceneTest : public DirectorGLTest {
protected:
    // intoWindow: the view must draw straight into the window (else either way).
    void run(const std::string& pixelFormat, bool intoWindow, const char* reviewPicture);
};

// The game's own format; the review picture tests/review/alert.png is
// rewritten when BIRD_WRITE_REVIEW is set.
TEST_F(AlertOverSceneTest, OverTheGamesFrame) { run(kEAGLColorFormatRGB565, false, "alert.png"); }

// A frame drawn straight into the landscape window: the views are turned with it.
TEST_F(AlertOverSceneTest, OverAFrameDrawnStraightIntoTheWindow) { run(kEAGLColorFormatRGBA8, true, nullptr); }

void AlertOverSceneTest::run(const std::string& pixelFormat, bool intoWindow, const char* reviewPicture) {
    if (!useProfile("iphone")) GTEST_SKIP() << "display open with another profile";
    UIWindow* window =
        NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    EAGLView* view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds(), pixelFormat);
    ASSERT_NE(view, nullptr);
    view->layoutIfNeeded();
    if (intoWindow) {
        EXPECT_TRUE(view->drawsIntoWindow());
    }
    CCDirector::sharedDirector()->setOpenGLView(view);
    window->addSubview(view);
    window->makeKeyAndVisible();
    CCDirectorIOS* director = CCDirector::sharedDirector();
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);

    // Sky over a green ground, and a layer that counts the touches the scene gets.
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(107, 170, 230, 255)));
    scene->addChild(CCLayerColor::layerWithColor(ccc4(60, 150, 60, 255), 480, 90));
    auto* input = NSCreate<AlertSceneInput>();
    input->setIsTouchEnabled(true);
    scene->addChild(input);
    director->runWithScene(scene);
    director->drawScene();

    int w = 0, h = 0;
    std::vector<uint8_t> frame = presentedFrame(w, h);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 320);
    // Exact in 5-6-5, give or take the one step that widening five bits by
    // rounding or by truncation makes.
    const RGBA sky{107, 170, 230, 255};
    auto isSky = [&](RGBA p) {
        return std::abs(p.r - sky.r) <= 1 && std::abs(p.g - sky.g) <= 1 && std::abs(p.b - sky.b) <= 1;
    };
    EXPECT_TRUE(isSky(pixelAt(frame, w, 10, 10))) << pixelAt(frame, w, 10, 10);
    clickAt(CGPointMake(160, 240));
    EXPECT_EQ(input->began, 1);

    AlertSceneAnswers answers;
    UIAlertView* alert = UIAlertView::alertWithTitle(
        "", "If you like this game please rate it to keep free updates coming. Thanks!", &answers, "No, thanks",
        {"Rate Bird Game", "Remind me later"});
    alert->show();
    director->drawScene();
    frame = presentedFrame(w, h);
    if (reviewPicture && getenv("BIRD_WRITE_REVIEW"))
        writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/review/" + reviewPicture, frame.data(), w, h);

    // The alert's bounds are the landscape window itself: its points are window pixels here.
    EXPECT_EQ(alert->bounds().size, CGSizeMake(480, 320));
    const RGBA dimmed = pixelAt(frame, w, 10, 10);
    EXPECT_NEAR(dimmed.r, 107 * 0.55, 4);  // 45% black, in 5-6-5
    EXPECT_NEAR(dimmed.b, 230 * 0.55, 4);
    const CGRect panel = alert->panelRect();
    EXPECT_NEAR(panel.origin.x + panel.size.width / 2, 240, 1);
    EXPECT_NEAR(panel.origin.y + panel.size.height / 2, 160, 1);
    // Light text on the panel: the message's lines, and each of the three
    // buttons' titles, have light pixels inside their rectangles.
    auto lightPixels = [&](CGRect r) {
        int n = 0;
        for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.origin.y + r.size.height); ++y)
            for (int x = static_cast<int>(r.origin.x) + 6; x < static_cast<int>(r.origin.x + r.size.width) - 6; ++x) {
                const RGBA p = pixelAt(frame, w, x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
        return n;
    };
    const CGRect messageArea = CGRectMake(panel.origin.x + 16, panel.origin.y + 16, panel.size.width - 32, 50);
    EXPECT_GT(lightPixels(messageArea), 300);
    for (int i = 0; i < 3; ++i) {
        const CGRect b = alert->buttonRect(i);
        SCOPED_TRACE(i);
        EXPECT_GT(lightPixels(CGRectInset(b, 0, 8)), 40);
        // Between the button's edge and its title: the button's own colour, not the panel's.
        const RGBA edge = pixelAt(frame, w, static_cast<int>(b.origin.x) + 6, static_cast<int>(b.origin.y + b.size.height / 2));
        EXPECT_GT(edge.b, 120);
    }
    // Buttons in order from the top: "Rate", "Remind me later", then the cancel button.
    EXPECT_LT(alert->buttonRect(1).origin.y, alert->buttonRect(2).origin.y);
    EXPECT_LT(alert->buttonRect(2).origin.y, alert->buttonRect(0).origin.y);

    // Touches go to the alert, not the scene, while it shows; a click on the
    // panel's margin taps nothing.
    clickAt(alert->convertPointToWindow(CGPointMake(5, 5)));
    clickAt(alert->convertPointToWindow(CGPointMake(panel.origin.x + 4, panel.origin.y + 4)));
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(input->began, 1);
    clickAt(middleOfButton(alert, 1));
    EXPECT_EQ(answers.clicked, std::vector<int>{1});
    EXPECT_FALSE(alert->isVisible());

    // The next frame is the scene alone again, and the scene has its touches back.
    director->drawScene();
    frame = presentedFrame(w, h);
    EXPECT_TRUE(isSky(pixelAt(frame, w, 10, 10))) << pixelAt(frame, w, 10, 10);
    EXPECT_TRUE(isSky(pixelAt(frame, w, 240, 160))) << pixelAt(frame, w, 240, 160);
    clickAt(CGPointMake(160, 240));
    EXPECT_EQ(input->began, 2);
    director->end();
    UIWindow::resignKeyWindow();
}
