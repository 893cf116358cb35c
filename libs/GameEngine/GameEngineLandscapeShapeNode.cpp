/*
 * Fills an outline with a pattern by drawing textured triangles. Setting the points cuts the
 * outline into triangle corners, and setting the texture picks its wrap mode and blend function.
 * Both then rebuild the texture coordinates, which must stay parallel to the corners, one for one.
 * draw() passes the two arrays to OpenGL as they are.
 */
#include "GameEngineLandscapeShapeNode.h"

#include "CCTexture2D.h"
#include "GL/GLES.h"
#include "GameEngineLandscapePhysicNode.h"
#include "GameEngineLandscapeShapeTriangulator.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapeShapeNode, CCNode)

GameEngineLandscapeShapeNode* GameEngineLandscapeShapeNode::shapeNodeWithPoints(const CGPoint* points, int count,
                                                                               CGPoint relativeTo,
                                                                               CCTexture2D* texture) {
    return NSMakeAutoreleased<GameEngineLandscapeShapeNode>(
        [&](GameEngineLandscapeShapeNode* n) { return n->initWithPoints(points, count, relativeTo, texture); });
}

bool GameEngineLandscapeShapeNode::initWithPoints(const CGPoint* points, int count, CGPoint relativeTo,
                                                  CCTexture2D* texture) {
    if (!CCNode::init()) return false;
    // The points are in place before the texture, but each setter recalculates the coordinates, so
    // either can also be changed alone later.
    setPoints(points, count, relativeTo);
    setTexture(texture);
    return true;
}

// The node only holds this reference, which ties the lifetime of the collision edges' owner to it.
// Drawing does not use it.
void GameEngineLandscapeShapeNode::setPhysicNode(GameEngineLandscapePhysicNode* n) { physicNode_ = n; }

void GameEngineLandscapeShapeNode::setPoints(const CGPoint* points, int count, CGPoint relativeTo) {
    areaTrianglePoints_ = GameEngineLandscapeShapeTriangulator::triangulateVertices(points, count, relativeTo);
    textureCoordinates_.assign(areaTrianglePoints_.size(), CGPointZero);
    calculateTextureCoordinates();
}

void GameEngineLandscapeShapeNode::setTexture(CCTexture2D* texture) {
    texture_ = texture;
    if (texture_) {
        ccTexParams params{GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT};
        // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 is
        // 64. One unsuitable side clamps both axes.
        const unsigned w = texture_->pixelsWide(), h = texture_->pixelsHigh();
        // Repeating wraps need a power-of-two texture; others are clamped.
        if ((w & (w - 1)) || (h & (h - 1))) params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
        texture_->setTexParameters(&params);
    }
    // This replaces a function set earlier through setBlendFunc(), so a custom one must be set
    // after the texture.
    updateBlendFunc();
    calculateTextureCoordinates();
}

void GameEngineLandscapeShapeNode::updateBlendFunc() {
    // Premultiplied colours already contain their alpha, so the source factor must not apply it a
    // second time.
    if (texture_ && texture_->hasPremultipliedAlpha())
        blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    else
        blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void GameEngineLandscapeShapeNode::calculateTextureCoordinates() {
    textureCoordinates_.resize(areaTrianglePoints_.size());
    // A zero width stands for no usable texture and avoids a division by zero. With a 256-pixel
    // width, a corner at x = 512 gets coordinate 2, two tiles from the reference point.
    const float w = texture_ ? static_cast<float>(texture_->pixelsWide()) : 0;
    for (size_t i = 0; i < areaTrianglePoints_.size(); ++i)
        textureCoordinates_[i] = w > 0 ? CGPointMake(areaTrianglePoints_[i].x / w, areaTrianglePoints_[i].y / w)
                                       : CGPointZero;
}

void GameEngineLandscapeShapeNode::draw() {
    if (!texture_ || areaTrianglePoints_.empty()) return;
    static_assert(sizeof(CGPoint) == 2 * sizeof(GLfloat), "corners are two packed floats");
    // The pattern overwrites what lies below it. The texture and the vertex and coordinate arrays
    // must already be enabled, as they are not switched on here.
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture_->name());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    // No colours are supplied, so an enabled colour array would make OpenGL read through whatever
    // pointer was set last.
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, areaTrianglePoints_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, textureCoordinates_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(areaTrianglePoints_.size()));
    // Puts back the environment mode, colour array and blending changed above, since OpenGL state
    // carries over to whatever is drawn next.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_BLEND);
}
