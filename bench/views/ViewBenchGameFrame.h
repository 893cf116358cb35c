#pragma once
// What the view benchmarks draw besides the views: the game's frame under the
// dashboard on the portrait screen (320 x 480, one pixel per point), and the
// power-of-two texture sizes the compositor allocates.
#include <GLES/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewbench {

constexpr int kFrameW = 320, kFrameH = 480;

// The game's frame: one full-screen textured quad, as the GL view's texture is drawn.
struct GameFrame {
    GLuint texture = 0;
    GameFrame() {
        std::vector<uint8_t> pixels(512 * 512 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<uint8_t>(i / 7);
            pixels[i + 1] = static_cast<uint8_t>(i / 13);
            pixels[i + 2] = 90;
            pixels[i + 3] = 255;
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    ~GameFrame() { glDeleteTextures(1, &texture); }
    void draw() const {
        glViewport(0, 0, kFrameW, kFrameH);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, kFrameW, kFrameH, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        const GLfloat v[] = {0, 0, kFrameW, 0, 0, kFrameH, kFrameW, kFrameH};
        const GLfloat t[] = {0, 0, 320.0f / 512, 0, 0, 480.0f / 512, 320.0f / 512, 480.0f / 512};
        glColor4f(1, 1, 1, 1);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glTexCoordPointer(2, GL_FLOAT, 0, t);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

inline int powerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace viewbench
