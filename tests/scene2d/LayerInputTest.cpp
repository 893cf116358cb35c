// Real input through the whole chain: an SDL mouse event, the platform's
// touch input, the GL view, the touch dispatcher (set by the director) and a
// touch-enabled layer of the running scene, converted to GL points.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "CCLayer.h"
#include "DirectorTestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIWindow.h"

namespace {

class InputLayer : public CCLayer {
    NS_CLASS(InputLayer, CCLayer)
    std::vector<CGPoint> began;
    void ccTouchesBegan(UITouchSet* touches, UIEvent*) override {
        for (UITouch* t : *touches) began.push_back(CCDirector::sharedDirector()->convertToGL(t->locationInView(t->view())));
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(InputLayer, CCLayer, cls.method("ccTouchesBegan:withEvent:", &InputLayer::ccTouchesBegan);)

TEST_F(DirectorGLTest, MouseClickReachesALayerInGLPoints) {
    if (!useProfile("iphone")) GTEST_SKIP() << "display open with another profile";
    ASSERT_NE(keyWindowWithView(), nullptr);
    CCDirectorIOS* director = CCDirector::sharedDirector();
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);

    CCScene* scene = CCScene::node();
    auto* layer = NSCreate<InputLayer>();
    layer->setIsTouchEnabled(true);
    scene->addChild(layer);
    director->runWithScene(scene);
    director->drawScene();  // the scene switch: the layer enters and registers

    float z = GLDisplay::shared().zoom();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = GLDisplay::shared().windowID();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(20 * z);
    e.button.y = static_cast<Sint32>(310 * z);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    UIApplication::sharedApplication()->pumpEvents();

    ASSERT_EQ(layer->began.size(), 1u);
    EXPECT_EQ(layer->began[0].x, 20);
    EXPECT_EQ(layer->began[0].y, 10);

    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    UIApplication::sharedApplication()->pumpEvents();
    director->end();
    UIWindow::resignKeyWindow();
}
