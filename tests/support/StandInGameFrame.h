#pragma once
// A frame of the game's look, drawn with plain GL clears in a 480 x 320
// viewport: sky, cave walls, ground and the bird. Review pictures of views
// over the game use it where starting the game itself would be too heavy.
// The portrait form draws the same frame into the screen's 320 x 480 portrait
// pixels, turned as the game turns it for interface orientation 3.
#include <GLES/gl.h>

// Calls box(x, y, w, h, r, g, b) for each part, landscape pixels, y up.
template <class Box>
inline void standInGameFrameBoxes(Box&& box) {
    constexpr int kW = 480;
    box(0, 0, kW, 320, 107, 170, 230);
    box(0, 0, kW, 60, 60, 150, 60);
    box(0, 50, kW, 10, 90, 190, 80);
    for (int i = 0; i < 6; ++i) {
        box(20 + i * 80, 260 - (i % 3) * 12, 60, 60 + (i % 3) * 12, 95, 80, 70);
        box(40 + i * 80, 60, 30, 30 + (i % 2) * 25, 95, 80, 70);
    }
    box(300, 150, 22, 16, 240, 200, 40);
    box(318, 156, 8, 5, 230, 110, 30);
}

// sx, sy stretch the landscape form over a larger screen (the large-screen
// profile's 1024 x 768), in both forms.
inline void drawStandInGameFrameWith(bool portrait, float sx = 1, float sy = 1) {
    const int lw = static_cast<int>(480 * sx), lh = static_cast<int>(320 * sy);
    glViewport(0, 0, portrait ? lh : lw, portrait ? lw : lh);
    glEnable(GL_SCISSOR_TEST);
    standInGameFrameBoxes([portrait, sx, sy, lw](int x, int y, int w, int h, int r, int g, int b) {
        const int x0 = static_cast<int>(x * sx), y0 = static_cast<int>(y * sy);
        const int x1 = static_cast<int>((x + w) * sx), y1 = static_cast<int>((y + h) * sy);
        // Landscape (x, y up) shows the portrait pixel (lh - 1 - y, x) with the
        // portrait's y up counted from the bottom: lw - 1 - x.
        if (portrait) glScissor(y0, lw - x1, y1 - y0, x1 - x0);
        else glScissor(x0, y0, x1 - x0, y1 - y0);
        glClearColor(r / 255.f, g / 255.f, b / 255.f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    glDisable(GL_SCISSOR_TEST);
}

inline void drawStandInGameFrame(float sx = 1, float sy = 1) { drawStandInGameFrameWith(false, sx, sy); }
// The portrait screen of w x h pixels (320 x 480 on the phone).
inline void drawStandInGameFramePortrait(int w = 320, int h = 480) {
    drawStandInGameFrameWith(true, h / 480.0f, w / 320.0f);
}
