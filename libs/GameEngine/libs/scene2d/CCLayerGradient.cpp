/*
 * Blends two colours over the layer's four corners along a direction vector. The setters declared
 * here store their field and then call updateColor, which first lets the base class set its
 * colours and then overwrites the corners with a mix weighted by each corner's place along the
 * vector. The start colour and the overall opacity are base class fields, so only the end colour,
 * both end alphas, the vector and the compression flag live here.
 */
#include "CCLayerGradient.h"

#include <cmath>

#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCLayerGradient, CCLayerColor)

CCLayerGradient* CCLayerGradient::layerWithColor(ccColor4B start, ccColor4B end) {
    return NSMakeAutoreleased<CCLayerGradient>([&](CCLayerGradient* l) { return l->initWithColor(start, end); });
}

CCLayerGradient* CCLayerGradient::layerWithColor(ccColor4B start, ccColor4B end, CGPoint v) {
    return NSMakeAutoreleased<CCLayerGradient>([&](CCLayerGradient* l) { return l->initWithColor(start, end, v); });
}

bool CCLayerGradient::initWithColor(ccColor4B start, ccColor4B end) { return initWithColor(start, end, ccp(0, -1)); }

bool CCLayerGradient::initWithColor(ccColor4B start, ccColor4B end, CGPoint v) {
    // Set before the base initialiser, whose updateColor reaches the override.
    endColor_ = ccc3(end.r, end.g, end.b);
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    vector_ = v;
    compressedInterpolation_ = true;
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255));
}

void CCLayerGradient::updateColor() {
    CCLayerColor::updateColor();
    float h = pointLength(vector_);
    // A zero vector has no direction, so the corners keep what the base class set.
    if (h == 0) return;
    const double c = std::sqrt(2.0);
    CGPoint u = ccp(vector_.x / h, vector_.y / h);
    if (compressedInterpolation_) {
        // Scales u so that |x| + |y| is the square root of 2, which makes the weights span 0 to 1:
        // for (0, -1) the upper corners get 1, the lower ones 0. Uncompressed, they would get
        // about 0.85 and 0.15.
        float h2 = 1 / (std::fabs(u.x) + std::fabs(u.y));
        u = ccpMult(u, h2 * 1.4142135f);
    }
    // The layer's opacity scales both end alphas: 128 at opacity 127 gives 63.
    float opacityf = opacity_ / 255.0f;
    ccColor4B S{color_.r, color_.g, color_.b, static_cast<GLubyte>(startOpacity_ * opacityf)};
    ccColor4B E{endColor_.r, endColor_.g, endColor_.b, static_cast<GLubyte>(endOpacity_ * opacityf)};
    const double t[4] = {
        (c + u.x + u.y) / (2.0 * c),  // lower left
        (c - u.x + u.y) / (2.0 * c),  // lower right
        (c + u.x - u.y) / (2.0 * c),  // upper left
        (c - u.x - u.y) / (2.0 * c),  // upper right
    };
    auto mix = [](GLubyte e, GLubyte s, double f) { return static_cast<GLubyte>(e + (s - e) * f); };
    for (int i = 0; i < 4; ++i)
        squareColors_[i] = {mix(E.r, S.r, t[i]), mix(E.g, S.g, t[i]), mix(E.b, S.b, t[i]), mix(E.a, S.a, t[i])};
}

void CCLayerGradient::setEndColor(ccColor3B c) {
    endColor_ = c;
    updateColor();
}
void CCLayerGradient::setStartOpacity(GLubyte o) {
    startOpacity_ = o;
    updateColor();
}
void CCLayerGradient::setEndOpacity(GLubyte o) {
    endOpacity_ = o;
    updateColor();
}
void CCLayerGradient::setVector(CGPoint v) {
    vector_ = v;
    updateColor();
}
void CCLayerGradient::setCompressedInterpolation(bool v) {
    compressedInterpolation_ = v;
    updateColor();
}
