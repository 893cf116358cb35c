/*
 * Draws plain rectangles, borders and caller-built triangle strips through fixed-function GL
 * client arrays, and turns touches into logical points by way of GameEngineDevice. The drawing
 * methods expect the vertex, colour and texture-coordinate arrays to be enabled on entry, switch
 * off what they don't use and switch it on again at the end.
 */
#include "GameEngineGL.h"

#include "GL/GLES.h"
#include "GameEngineDevice.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(GameEngineGL, NSObject)

GameEngineGL* GameEngineGL::Instance() {
    static GameEngineGL* gl = nullptr;
    if (!gl) gl = NSMake<GameEngineGL>([](GameEngineGL* g) { return g->init(); });
    return gl;
}

bool GameEngineGL::init() {
    // Read once: a later setGlDrawRatio() on the device does not reach this object. A ratio of 2
    // makes drawRatio_ 16.
    scaleFactor_ = GameEngineDevice::Instance()->glDrawRatio();
    drawRatio_ = scaleFactor_ * 8;
    return true;
}

CGPoint GameEngineGL::getGLPointFromTouch(UITouch* touch) const {
    if (!touch) return CGPointZero;
    return GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView(touch->view()));
}

CGPoint GameEngineGL::getGLPointFromTouches(UITouchSet* touches) const {
    return getGLPointFromTouch(touches ? touches->anyObject() : nullptr);
}

void GameEngineGL::glDrawRectFrom(CGPoint p1, CGPoint p2, ccColor4B color) const {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    const float k = scaleFactor_;
    // Strip order: both corners at p1.y, then both at p2.y, so the two triangles share a diagonal
    // and fill the box.
    const GLfloat vertices[] = {p1.x * k, p1.y * k, p2.x * k, p1.y * k, p1.x * k, p2.y * k, p2.x * k, p2.y * k};
    GLubyte colors[16];
    for (int i = 0; i < 4; ++i) {
        colors[i * 4 + 0] = color.r;
        colors[i * 4 + 1] = color.g;
        colors[i * 4 + 2] = color.b;
        colors[i * 4 + 3] = color.a;
    }
    // GL keeps only the addresses of these local arrays, so the draw must happen before this
    // method returns, and later draws must set their own pointers.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void GameEngineGL::glDrawBorderFrom(CGPoint p1, CGPoint p2, ccColor4B color, float w) const {
    // The side bars take the full height and the other two fit between them, so no corner is
    // blended twice. For (0, 0) to (100, 50) and w = 5, the last bar covers x 5 to 95 and y 45 to
    // 50. p1 must be the corner with the smaller x and y.
    glDrawRectFrom(p1, CGPointMake(p1.x + w, p2.y), color);
    glDrawRectFrom(CGPointMake(p2.x - w, p1.y), p2, color);
    glDrawRectFrom(CGPointMake(p1.x + w, p1.y), CGPointMake(p2.x - w, p1.y + w), color);
    glDrawRectFrom(CGPointMake(p1.x + w, p2.y - w), CGPointMake(p2.x - w, p2.y), color);
}

void GameEngineGL::glDrawBatchVertices(const void* vertices, int n, int flags) const {
    if (!vertices || n <= 0) return;
    const bool texCoords = flags & 1, colors = flags & 2;
    if (!texCoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!colors) glDisableClientState(GL_COLOR_ARRAY);
    const auto* bytes = static_cast<const GLubyte*>(vertices);
    // 12 bytes of position, 8 of texture coordinates and 4 of colour. The layout stays the same
    // when a flag is clear; those bytes are just not read.
    constexpr GLsizei stride = 24;
    glVertexPointer(3, GL_FLOAT, stride, bytes);
    if (texCoords) glTexCoordPointer(2, GL_FLOAT, stride, bytes + 12);
    if (colors) glColorPointer(4, GL_UNSIGNED_BYTE, stride, bytes + 20);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
    if (!texCoords) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!colors) glEnableClientState(GL_COLOR_ARRAY);
}
