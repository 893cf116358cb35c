#pragma once
// A fixture for tests that open the display: headless SDL, and after each
// test no current context, no key window and the display link back in real
// time, so tests do not lean on each other.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "GL/EAGLContext.h"
#include "GL/GLDisplay.h"
#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIWindow.h"

class HeadlessGLTest : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    void TearDown() override {
        EAGLContext::setCurrentContext(nullptr);
        UIWindow::resignKeyWindow();
        CADisplayLink::setMode(CADisplayLinkMode::RealTime);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

// Pixel of a top-row-first RGBA image.
struct RGBA {
    int r, g, b, a;
    bool operator==(const RGBA&) const = default;
};
inline RGBA pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}
inline std::ostream& operator<<(std::ostream& os, const RGBA& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
