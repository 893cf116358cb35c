#include "GameEngineControlsDump.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIRD_CONTROLS_DUMP_HEAP 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define BIRD_CONTROLS_DUMP_HEAP 1
#endif
#ifdef BIRD_CONTROLS_DUMP_HEAP
#include <sanitizer/allocator_interface.h>
#endif

#include "CCDirector.h"
#include "CCScene.h"
#include "Foundation/NSStringFormat.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineMenuLayer.h"
#include "Support/CCArray.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIModalPanel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

double controlsDumpThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A window's portrait rectangle as landscape points, y up: the swap that
// UITouchScript::windowPointForLandscape undoes.
CGRect controlsDumpLandscape(const UIView* view, CGRect r) {
    CGRect w = view->convertRectToView(r, nullptr);
    if (UIWindow* window = view->window()) {
        const CGRect f = window->frame();
        w.origin.x += f.origin.x;
        w.origin.y += f.origin.y;
    }
    return CGRectMake(w.origin.y, w.origin.x, w.size.height, w.size.width);
}

bool controlsDumpShown(const UIView* v) { return !v->isHidden() && v->alpha() > 0.01f; }

struct ControlsDumpWalk {
    std::vector<CGRect> controls;
    std::string deepest;
    void visit(UIView* v) {
        if (!controlsDumpShown(v)) return;
        if (auto* c = dynamic_cast<UIViewController*>(v->nextResponder()))
            if (c->isViewLoaded() && c->view() == v) deepest = c->className();
        if (auto* panel = dynamic_cast<UIModalPanel*>(v)) {
            if (!panel->isVisible()) return;
            deepest = panel->className();
            for (int i = 0; i < panel->numberOfButtons(); ++i) {
                const CGRect b = panel->buttonRect(i);
                if (!CGRectIsNull(b)) controls.push_back(controlsDumpLandscape(panel, b));
            }
            return;
        }
        if (!v->isUserInteractionEnabled()) return;
        if (dynamic_cast<UIControl*>(v) || dynamic_cast<UITableViewCell*>(v)) {
            const CGRect r = controlsDumpLandscape(v, v->bounds());
            if (r.size.width >= 1 && r.size.height >= 1) controls.push_back(r);
        }
        for (UIView* s : v->subviews()) visit(s);
    }
};

void controlsDumpScene(CCNode* node, GameEngineControlsDump::Screen& screen, float scale) {
    if (!node || !node->visible()) return;
    if (auto* layer = dynamic_cast<GameEngineMenuLayer*>(node)) {
        // The last visible menu layer is drawn over the ones before: its buttons are the screen's.
        screen.name = std::string(layer->className()) + ":" + layer->layerName();
        screen.controls.clear();
        for (GameEngineImageButton* b : layer->nodeButtons()) {
            if (!b->visible() || b->opacity() != 255) continue;
            const CGSize size = b->contentSize();
            const CGPoint a = b->convertToWorldSpace(CGPointMake(0, 0));
            const CGPoint z = b->convertToWorldSpace(CGPointMake(size.width, size.height));
            screen.controls.push_back(CGRectMake(std::fmin(a.x, z.x) * scale, std::fmin(a.y, z.y) * scale,
                                                 std::fabs(z.x - a.x) * scale, std::fabs(z.y - a.y) * scale));
        }
    }
    if (CCArray* children = node->children())
        for (unsigned i = 0; i < children->count(); ++i)
            controlsDumpScene(dynamic_cast<CCNode*>(children->objectAtIndex(i)), screen, scale);
}

}  // namespace

GameEngineControlsDump::Screen GameEngineControlsDump::current() {
    Screen screen;
    if (UIKeyboard::isVisible()) {
        if (UIKeyboard* k = UIKeyboard::shared()) {
            screen.keyboard = true;
            screen.keyboardRect = controlsDumpLandscape(k, k->bounds());
        }
    }
    // Topmost window first (the list runs from the lowest level up): the
    // first one with something to touch takes the touches, as an alert
    // over the dashboard takes them.
    const std::vector<UIWindow*> windows = UIWindow::windowsOnScreen();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        UIWindow* w = *it;
        ControlsDumpWalk walk;
        walk.visit(w);
        if (walk.deepest.empty() && walk.controls.empty()) continue;
        screen.name = walk.deepest;
        screen.controls = walk.controls;
        if (!screen.name.empty()) return screen;
        break;
    }
    CCScene* scene = CCDirector::sharedDirector() ? CCDirector::sharedDirector()->runningScene() : nullptr;
    if (!scene) {
        if (screen.name.empty()) screen.name = "none";
        return screen;
    }
    screen.name = scene->className();
    controlsDumpScene(scene, screen, GameEngineDevice::Instance()->isIPad() ? 2.0f : 1.0f);
    return screen;
}

std::string GameEngineControlsDump::line(long frame, double cpuMilliseconds, const Screen& screen) {
    std::string out = NSFormat("controls %ld %.1f %s", frame, cpuMilliseconds, screen.name.empty() ? "none" : screen.name);
    auto rect = [&](CGRect r) {
        out += NSFormat(" %d %d %d %d", static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
                        static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height)));
    };
    if (screen.keyboard) {
        out += " keyboard";
        rect(screen.keyboardRect);
    }
    for (const CGRect& r : screen.controls) rect(r);
    return out;
}

void GameEngineControlsDump::installFromEnvironment() {
    const char* every = std::getenv("BIRD_CONTROLS_EVERY");
    const long n = every ? std::atol(every) : 0;
    if (n <= 0) return;
    struct State {
        long lastFrame = -1, lastDump = -1;
        FrameClock clock;
    };
    auto state = std::make_shared<State>();
    UIApplication::sharedApplication()->setFrameObserver([n, state](long frame) {
        // The observer runs on every turn of the loop; a frame is counted once.
        if (frame == state->lastFrame) return;
        state->clock.frameSeen(frame, controlsDumpThreadCpuMs());
        state->lastFrame = frame;
        // A frame presented inside a nested run loop (a web view's script
        // waited for) is never seen here: the next one seen is dumped, else
        // the player would wait for a frame that the game has passed.
        if (state->lastDump >= 0 && frame < state->lastDump + n) return;
#ifdef BIRD_CONTROLS_DUMP_HEAP
        // The live heap beside the controls, every 10 s of play: under the
        // sanitizer the resident size holds the allocator's peak and its own
        // record of every allocation's stack, so a long run's memory check
        // judges what the game keeps by this.
        if (state->lastDump < 0 || frame / 600 != state->lastDump / 600)
            std::fprintf(stderr, "memory %ld live-heap-kB %zu\n", frame, __sanitizer_get_current_allocated_bytes() / 1024);
#endif
        state->lastDump = frame;
        const std::string text = line(frame, state->clock.takeLongest(), current());
        std::fprintf(stdout, "%s\n", text.c_str());
        std::fflush(stdout);
    });
}

void GameEngineControlsDump::FrameClock::frameSeen(long frame, double cpuMilliseconds) {
    if (frame == lastFrame_) return;
    if (lastFrame_ >= 0) {
        const long presented = std::max(1L, frame - lastFrame_);
        longest_ = std::fmax(longest_, (cpuMilliseconds - frameStart_) / static_cast<double>(presented));
    }
    lastFrame_ = frame;
    frameStart_ = cpuMilliseconds;
}

double GameEngineControlsDump::FrameClock::takeLongest() {
    const double longest = longest_;
    longest_ = 0;
    return longest;
}
