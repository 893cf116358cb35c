// One frame of a scene (a backdrop and 40 sprites) drawn plainly by the
// director, against the same frame drawn through a 24 × 16 grid effect (the
// scene captured into a window-sized texture and drawn as a waving mesh), and
// against a render-texture pass (the scene drawn into a 480 × 320 render
// texture, which the frame then shows), and against an empty frame (the
// clear and the present every frame pays). Headless landscape iPhone window
// (480 × 320); every frame waits for the GL (glFinish).
//
//   SDL_VIDEODRIVER=offscreen ./build/rel/bench/bench_effects
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <functional>
#include <vector>

#include "CCActionGrid3D.h"
#include "CCDirector.h"
#include "CCLayerColor.h"
#include "CCRenderTexture.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

namespace {

CCDirectorIOS* director() {
    static CCDirectorIOS* d = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        UIDevice::selectProfile("iphone");
        CCDirectorIOS* dir = CCDirector::sharedDirector();
        EAGLView* view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds());
        if (!view) return static_cast<CCDirectorIOS*>(nullptr);
        view->layoutIfNeeded();
        dir->setOpenGLView(view);
        dir->setDeviceOrientation(kCCOrientationLandscapeLeft);
        // The driver compiles its drawing paths on first use: not part of any run.
        dir->runWithScene(CCScene::node());
        for (int i = 0; i < 10; ++i) dir->drawScene();
        return dir;
    }();
    return d;
}

CCTexture2D* checkerTexture() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[(size_t(y) * 32 + x) * 4];
            const bool odd = ((x / 8) + (y / 8)) % 2;
            p[0] = odd ? 255 : 0;
            p[1] = odd ? 0 : 255;
            p[2] = 64;
            p[3] = 255;
        }
    return NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(rgba.data(), kCCTexturePixelFormat_RGBA8888, 32, 32, CGSizeMake(32, 32));
    });
}

// The scene every variant draws: a backdrop and a grid of sprites.
CCScene* contentScene() {
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(40, 60, 90, 255)));
    CCTexture2D* texture = checkerTexture();
    for (int i = 0; i < 40; ++i) {
        CCSprite* s = CCSprite::spriteWithTexture(texture);
        s->setPosition(CGPointMake(30 + (i % 8) * 60, 40 + (i / 8) * 60));
        s->setRotation(static_cast<float>(i * 9));
        scene->addChild(s);
    }
    return scene;
}

// Runs the scene and draws frames while the benchmark runs.
void runFrames(benchmark::State& state, CCScene* scene, const std::function<void()>& perFrame = {}) {
    CCDirectorIOS* d = director();
    if (!d) {
        state.SkipWithError("no headless display");
        return;
    }
    if (d->runningScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    d->drawScene();
    for (auto _ : state) {
        if (perFrame) perFrame();
        d->drawScene();
        glFinish();
    }
}

// The frame's fixed cost (clear, present) with nothing to draw.
void BM_EmptyFrame(benchmark::State& state) {
    NSAutoreleasePool pool;
    runFrames(state, CCScene::node());
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainFrame(benchmark::State& state) {
    NSAutoreleasePool pool;
    runFrames(state, contentScene());
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMicrosecond);

void BM_GridEffectFrame(benchmark::State& state) {
    NSAutoreleasePool pool;
    CCScene* scene = contentScene();
    // The effect is stepped by the director's frames like any action.
    scene->runAction(CCRepeatForever::actionWithAction(
        CCWaves3D::actionWithWaves(4, 12, ccg(24, 16), 2.0f)));
    runFrames(state, scene);
}
BENCHMARK(BM_GridEffectFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderTextureFrame(benchmark::State& state) {
    NSAutoreleasePool pool;
    if (!director()) {
        state.SkipWithError("no headless display");
        return;
    }
    Ref<CCScene> content = contentScene();
    CCScene* shown = CCScene::node();
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(480, 320);
    rt->setPosition(CGPointMake(240, 160));
    shown->addChild(rt);
    runFrames(state, shown, [&] {
        rt->begin();
        content->visit();
        rt->end();
    });
}
BENCHMARK(BM_RenderTextureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
