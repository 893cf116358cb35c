#pragma once
// The windows composited over what the framebuffer already holds (a frame of
// the game), read back from the w x h portrait screen and turned upright the
// way the player holds the device: landscape, y down. With BIRD_WRITE_REVIEW
// set the picture is written to tests/ui/review/NAME.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "GL/GLScreenshot.h"
#include "UIKit/UIViewCompositor.h"

struct UprightFrame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    // How many pixels of the rectangle [x0, x1) x [y0, y1) pass the test.
    int count(int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(at(x, y));
        return n;
    }
};

inline UprightFrame compositeUpright(int w, int h, const std::string& reviewName) {
    glViewport(0, 0, w, h);
    UIViewCompositor::shared().compositeOver(nullptr, w, h);
    std::vector<uint8_t> portrait(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, portrait.data());
    UprightFrame f;
    f.w = h;
    f.h = w;
    f.rgba.resize(portrait.size());
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            const uint8_t* p = &portrait[(static_cast<size_t>(h - 1 - x) * w + (w - 1 - y)) * 4];
            uint8_t* q = &f.rgba[(static_cast<size_t>(y) * f.w + x) * 4];
            std::copy_n(p, 3, q);
            q[3] = 255;
        }
    if (!reviewName.empty() && std::getenv("BIRD_WRITE_REVIEW")) {
        EXPECT_TRUE(writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/" + reviewName, f.rgba.data(), f.w, f.h));
    }
    return f;
}
