#pragma once
// A frame of the game's look, drawn with plain GL clears in a 480 x 320
// viewport: sky, cave walls, ground and the bird. Review pictures of views
// over the game use it where starting the game itself would be too heavy.
#include <GLES/gl.h>

// sx, sy stretch it over a larger viewport (the large-screen profile's 1024 x 768).
inline void drawStandInGameFrame(float sx = 1, float sy = 1) {
    constexpr int kW = 480;
    glViewport(0, 0, static_cast<int>(kW * sx), static_cast<int>(320 * sy));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(107 / 255.f, 170 / 255.f, 230 / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    auto box = [sx, sy](int x, int y, int w, int h, int r, int g, int b) {  // y up, GL's way
        glScissor(static_cast<int>(x * sx), static_cast<int>(y * sy), static_cast<int>(w * sx), static_cast<int>(h * sy));
        glClearColor(r / 255.f, g / 255.f, b / 255.f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    box(0, 0, kW, 60, 60, 150, 60);
    box(0, 50, kW, 10, 90, 190, 80);
    for (int i = 0; i < 6; ++i) {
        box(20 + i * 80, 260 - (i % 3) * 12, 60, 60 + (i % 3) * 12, 95, 80, 70);
        box(40 + i * 80, 60, 30, 30 + (i % 2) * 25, 95, 80, 70);
    }
    box(300, 150, 22, 16, 240, 200, 40);
    box(318, 156, 8, 5, 230, 110, 30);
    glDisable(GL_SCISSOR_TEST);
}
