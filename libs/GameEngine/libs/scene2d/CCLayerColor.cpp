/*
 * Draws a plain coloured rectangle from two small arrays, one of corner positions and one of
 * corner colours. Size changes go through setContentSize and colour changes through updateColor,
 * so draw can submit the arrays as they stand.
 */
#include "CCLayerColor.h"

#include "CCNodeServices.h"
#include "ccContentScale.h"

NS_IMPLEMENT_CLASS(CCLayerColor, CCLayer)
NS_IMPLEMENT_CLASS(CCColorLayer, CCLayerColor)

CCLayerColor* CCLayerColor::layerWithColor(ccColor4B color) {
    return NSMakeAutoreleased<CCLayerColor>([&](CCLayerColor* l) { return l->initWithColor(color); });
}

CCLayerColor* CCLayerColor::layerWithColor(ccColor4B color, float width, float height) {
    return NSMakeAutoreleased<CCLayerColor>([&](CCLayerColor* l) { return l->initWithColor(color, width, height); });
}

bool CCLayerColor::initWithColor(ccColor4B color, float width, float height) {
    // Must name CCLayer: this class's init calls initWithColor and would recurse. The base init
    // also reaches the setContentSize below with the window size, which the later call replaces.
    if (!CCLayer::init()) return false;
    blendFunc_ = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    color_ = ccc3(color.r, color.g, color.b);
    opacity_ = color.a;
    for (auto& v : squareVertices_) v = {0, 0};
    updateColor();
    setContentSize(CGSizeMake(width, height));
    return true;
}

bool CCLayerColor::initWithColor(ccColor4B color) {
    CGSize s = ccDirectorWinSize();
    return initWithColor(color, s.width, s.height);
}

void CCLayerColor::setContentSize(CGSize size) {
    // Only the non-zero coordinates are written; the rest keep the zeros from initWithColor. A 100
    // by 50 layer at scale 2 gives (0,0), (200,0), (0,100), (200,100).
    squareVertices_[1].x = size.width * effectiveContentScaleFactor();
    squareVertices_[2].y = size.height * effectiveContentScaleFactor();
    squareVertices_[3].x = size.width * effectiveContentScaleFactor();
    squareVertices_[3].y = size.height * effectiveContentScaleFactor();
    CCLayer::setContentSize(size);
}

void CCLayerColor::changeWidth(float w) { setContentSize(CGSizeMake(w, contentSize().height)); }
void CCLayerColor::changeHeight(float h) { setContentSize(CGSizeMake(contentSize().width, h)); }
void CCLayerColor::changeWidthAndHeight(float w, float h) { setContentSize(CGSizeMake(w, h)); }

void CCLayerColor::setColor(ccColor3B color) {
    color_ = color;
    updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    updateColor();
}

void CCLayerColor::updateColor() {
    for (auto& c : squareColors_) c = {color_.r, color_.g, color_.b, opacity_};
}

void CCLayerColor::draw() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glVertexPointer(2, GL_FLOAT, 0, squareVertices_);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, squareColors_);

    bool newBlend = false;
    if (blendFunc_.src != GL_ONE || blendFunc_.dst != GL_ONE_MINUS_SRC_ALPHA) {
        newBlend = true;
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    } else if (opacity_ != 255) {
        newBlend = true;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (newBlend) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Texturing and its coordinate array go back on for the textured nodes drawn afterwards.
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}
