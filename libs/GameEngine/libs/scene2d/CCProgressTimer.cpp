/*
 * Shows part of a sprite's image in proportion to a percentage, either as a sweep around a centre
 * or as a bar growing from one side. The sprite supplies texture, colour, flipping and blending,
 * while the geometry is built here in vertexData_. A new percentage goes through updateProgress to
 * the radial or bar builder, which works in texture coordinates and lets setVertex derive the
 * positions. An empty vertexData_ means that the geometry has to be built from scratch, and draw
 * then shows nothing.
 */
#include "CCProgressTimer.h"

#include <cfloat>
#include <cstddef>
#include <cmath>

#include "CCSprite.h"
#include "CCTextureCache.h"
#include "Foundation/NSException.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCProgressTimer, CCNode)

namespace {
constexpr int kProgressTextureCoordsCount = 4;
// Two bits per corner, read from the low end clockwise and from the high end
// counter-clockwise: top-right, bottom-right, bottom-left, top-left (v = 0
// is the top of the image).
constexpr unsigned kProgressTextureCoords = 0x1e;
}  // namespace

CCProgressTimer* CCProgressTimer::node() { return NSCreate<CCProgressTimer>(); }

CCProgressTimer* CCProgressTimer::progressWithFile(const std::string& file) {
    return NSMakeAutoreleased<CCProgressTimer>([&](CCProgressTimer* p) { return p->initWithFile(file); });
}

CCProgressTimer* CCProgressTimer::progressWithTexture(CCTexture2D* texture) {
    return NSMakeAutoreleased<CCProgressTimer>([&](CCProgressTimer* p) { return p->initWithTexture(texture); });
}

bool CCProgressTimer::initWithFile(const std::string& file) {
    return initWithTexture(CCTextureCache::sharedTextureCache()->addImage(file));
}

bool CCProgressTimer::initWithTexture(CCTexture2D* texture) {
    if (!CCNode::init()) return false;
    sprite_ = CCSprite::spriteWithTexture(texture);
    if (!sprite_) return false;
    // Percentage 0 with no vertices is the starting state, so nothing is drawn until
    // updateProgress has run.
    percentage_ = 0;
    vertexData_.clear();
    setAnchorPoint(ccp(0.5f, 0.5f));
    setContentSize(sprite_->contentSize());
    type_ = kCCProgressTimerTypeRadialCCW;
    return true;
}

CCProgressTimer::~CCProgressTimer() = default;

void CCProgressTimer::setPercentage(float percentage) {
    // NaN would poison the geometry and compares unequal to everything.
    if (std::isnan(percentage)) return;
    // The comparison uses the value before clamping. With 100 stored, passing 150 still counts as
    // a change, is clamped to 100 and rebuilds the same geometry.
    if (percentage_ != percentage) {
        percentage_ = clampValue(percentage, 0, 100);
        updateProgress();
    }
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    if (type != type_) {
        // Vertex order and fixed corners differ between types, and the builders reuse existing
        // vertices, so old ones must not survive the switch. The next updateProgress builds the
        // new set.
        vertexData_.clear();
        type_ = type;
    }
}

void CCProgressTimer::setSprite(CCSprite* sprite) {
    if (sprite_.get() != sprite) {
        sprite_ = sprite;
        // Positions, texture coordinates and colours all came from the previous sprite.
        vertexData_.clear();
    }
}

void CCProgressTimer::updateProgress() {
    if (!sprite_) return;
    switch (type_) {
    case kCCProgressTimerTypeRadialCCW:
    case kCCProgressTimerTypeRadialCW:
        updateRadial();
        break;
    case kCCProgressTimerTypeHorizontalBarLR:
    case kCCProgressTimerTypeHorizontalBarRL:
    case kCCProgressTimerTypeVerticalBarBT:
    case kCCProgressTimerTypeVerticalBarTB:
        updateBar();
        break;
    default:
        break;
    }
}

// Gives the corner passed as number index when sweeping from twelve o'clock, as 0 or 1 per axis.
// For index 0 the clockwise type reads bits 1 and 0 and gets (1, 0), top-right; the
// counter-clockwise type reads bits 7 and 6 and gets (0, 0), top-left. Bar types and an index of 4
// or more give (0, 0).
CGPoint CCProgressTimer::boundaryTexCoord(char index) const {
    if (index < kProgressTextureCoordsCount) {
        auto bit = [](int n) { return static_cast<float>((kProgressTextureCoords >> n) & 1); };
        switch (type_) {
        case kCCProgressTimerTypeRadialCW:
            return ccp(bit(2 * index + 1), bit(2 * index));
        case kCCProgressTimerTypeRadialCCW:
            return ccp(bit(7 - 2 * index), bit(6 - 2 * index));
        default:
            break;
        }
    }
    return CGPointZero;
}

// Dividing by maxS and maxT turns a coordinate into a fraction of the image, which may fill just
// part of its texture. The vertical axis is turned over because v runs down and y runs up. For a
// 100 by 50 image with maxS 0.5 and maxT 1, (0.25, 0) becomes the position (50, 50).
ccVertex2F CCProgressTimer::vertexFromTexCoord(CGPoint texCoord) const {
    CCTexture2D* texture = sprite_ ? sprite_->texture() : nullptr;
    if (!texture) return ccVertex2F{0, 0};
    const CGSize size = texture->contentSizeInPixels();
    return ccVertex2F{size.width * texCoord.x / texture->maxS(),
                      size.height * (1 - texCoord.y / texture->maxT())};
}

ccTex2F CCProgressTimer::mirrored(CGPoint texCoord) const {
    CCTexture2D* texture = sprite_->texture();
    ccTex2F t{texCoord.x, texCoord.y};
    if (sprite_->flipX()) t.u = texture->maxS() - t.u;
    if (sprite_->flipY()) t.v = texture->maxT() - t.v;
    return t;
}

// Flipping applies to the texture coordinate alone. The position comes from the unflipped one, so
// a flipped sprite shows a mirrored image while the sweep or bar keeps its direction.
void CCProgressTimer::setVertex(size_t i, CGPoint texCoord) {
    vertexData_[i].texCoords = mirrored(texCoord);
    vertexData_[i].vertices = vertexFromTexCoord(texCoord);
}

void CCProgressTimer::updateColor() {
    const GLubyte op = sprite_->opacity();
    ccColor3B c3 = sprite_->color();
    CCTexture2D* texture = sprite_->texture();
    // With premultiplied alpha the colour must carry the opacity too, or a faded sprite would stay
    // too bright. A red of 200 at opacity 128 becomes 200 * 128 / 255 = 100.
    if (texture && texture->hasPremultipliedAlpha()) {
        c3.r = static_cast<GLubyte>(c3.r * op / 255);
        c3.g = static_cast<GLubyte>(c3.g * op / 255);
        c3.b = static_cast<GLubyte>(c3.b * op / 255);
    }
    const ccColor4B color{c3.r, c3.g, c3.b, op};
    for (ccV2F_C4B_T2F& v : vertexData_) v.colors = color;
}

// Builds a triangle fan: the centre, the top point, each corner already passed, and last the point
// where the sweep meets the image border.
void CCProgressTimer::updateRadial() {
    CCTexture2D* texture = sprite_->texture();
    if (!texture) return;
    const CGPoint tMax = ccp(texture->maxS(), texture->maxT());
    const float alpha = percentage_ / 100.0f;
    // As v grows downwards, a growing angle runs clockwise on screen. At 25 percent the clockwise
    // type turns a quarter, and the counter-clockwise type turns three quarters, which ends on the
    // left.
    const float angle = 2.0f * static_cast<float>(M_PI) *
                        (type_ == kCCProgressTimerTypeRadialCW ? alpha : 1.0f - alpha);
    const CGPoint midpoint = pointComponentMultiply(anchorPoint(), tMax);
    const CGPoint topMid = ccp(midpoint.x, 0);
    const CGPoint percentagePt = pointRotateByAngle(topMid, midpoint, angle);

    int index = 0;
    CGPoint hit = CGPointZero;
    // At 0 and 100 percent the ray points straight up, where the first and last border pieces
    // meet, so the angle cannot tell the two apart. Index 0 gives an empty sliver and index 4
    // takes in all four corners.
    if (alpha == 0.0f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = topMid;
        index = 4;
    } else {
        float minT = FLT_MAX;
        // Five border pieces are tried, since the top edge counts as two halves: i = 0 is the half
        // where the sweep starts and i = 4 the half where it ends.
        for (int i = 0; i <= kProgressTextureCoordsCount; ++i) {
            const int pIndex = (i + (kProgressTextureCoordsCount - 1)) % kProgressTextureCoordsCount;
            CGPoint edgePtA = pointComponentMultiply(boundaryTexCoord(char(i % kProgressTextureCoordsCount)), tMax);
            CGPoint edgePtB = pointComponentMultiply(boundaryTexCoord(char(pIndex)), tMax);
            // The top edge is split at twelve o'clock.
            if (i == 0) edgePtB = pointLerp(edgePtA, edgePtB, 0.5f);
            else if (i == 4) edgePtA = pointLerp(edgePtA, edgePtB, 0.5f);
            float s = 0, t = 0;
            if (lineIntersection(edgePtA, edgePtB, midpoint, percentagePt, &s, &t)) {
                // Both halves lie on one line and would give the same t, so s has to show which
                // half is really hit. For the other edges the nearest crossing in front of the
                // centre is enough.
                if ((i == 0 || i == 4) && !(0.0f <= s && s <= 1.0f)) continue;
                // A negative t lies behind the centre, on the far side of the ray.
                if (t >= 0.0f && t < minT) {
                    minT = t;
                    index = i;
                }
            }
        }
        hit = ccpAdd(midpoint, ccpMult(ccpSub(percentagePt, midpoint), minT));
    }

    // Centre, top point and border hit make three, plus the corners passed. With a texture filling
    // 0 to 1 on both axes, 30 percent clockwise is 108 degrees: the hit is on the right edge at
    // about (1, 0.66), index is 1 and the fan has 4 vertices.
    const size_t count = size_t(index) + 3;
    const bool sameIndexCount = vertexData_.size() == count;
    // While the sweep stays on the same border piece, the corners are already in place and moving
    // the last vertex is enough.
    if (!sameIndexCount) {
        vertexData_.assign(count, ccV2F_C4B_T2F{});
        // Runs after the assign, which leaves the new vertices with zero colour and alpha.
        updateColor();
        setVertex(0, midpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i)
            setVertex(size_t(i) + 2, pointComponentMultiply(boundaryTexCoord(char(i)), tMax));
    }
    setVertex(count - 1, hit);
}

// Uses a strip of four vertices. The two on the side the bar grows from are set once, when the
// list is empty, and the other two move with each percentage.
void CCProgressTimer::updateBar() {
    CCTexture2D* texture = sprite_->texture();
    if (!texture) return;
    const float alpha = percentage_ / 100.0f;
    const float maxS = texture->maxS(), maxT = texture->maxT();
    if (vertexData_.empty()) {
        vertexData_.assign(4, ccV2F_C4B_T2F{});
        switch (type_) {
        case kCCProgressTimerTypeHorizontalBarLR:
            setVertex(0, ccp(0, 0));
            setVertex(1, ccp(0, maxT));
            break;
        case kCCProgressTimerTypeHorizontalBarRL:
            setVertex(2, ccp(maxS, maxT));
            setVertex(3, ccp(maxS, 0));
            break;
        case kCCProgressTimerTypeVerticalBarBT:
            setVertex(1, ccp(0, maxT));
            setVertex(3, ccp(maxS, maxT));
            break;
        case kCCProgressTimerTypeVerticalBarTB:
            setVertex(0, ccp(0, 0));
            setVertex(2, ccp(maxS, 0));
            break;
        default:
            break;
        }
        updateColor();
    }
    // The moving pair uses alpha when growing from the left or top, and 1 - alpha from the right
    // or bottom, as v = maxT is the bottom edge. With maxS 0.8 at 25 percent, the left-to-right
    // bar ends at 0.2 and the right-to-left bar starts at 0.6.
    switch (type_) {
    case kCCProgressTimerTypeHorizontalBarLR:
        setVertex(3, ccp(maxS * alpha, maxT));
        setVertex(2, ccp(maxS * alpha, 0));
        break;
    case kCCProgressTimerTypeHorizontalBarRL:
        setVertex(1, ccp(maxS * (1.0f - alpha), 0));
        setVertex(0, ccp(maxS * (1.0f - alpha), maxT));
        break;
    case kCCProgressTimerTypeVerticalBarBT:
        setVertex(0, ccp(0, maxT * (1.0f - alpha)));
        setVertex(2, ccp(maxS, maxT * (1.0f - alpha)));
        break;
    case kCCProgressTimerTypeVerticalBarTB:
        setVertex(1, ccp(0, maxT * alpha));
        setVertex(3, ccp(maxS, maxT * alpha));
        break;
    default:
        break;
    }
}

void CCProgressTimer::draw() {
    if (vertexData_.empty() || !sprite_) return;
    const ccBlendFunc blend = sprite_->blendFunc();
    const bool newBlend = blend.src != GL_ONE || blend.dst != GL_ONE_MINUS_SRC_ALPHA;
    if (newBlend) glBlendFunc(blend.src, blend.dst);
    CCTexture2D* texture = sprite_->texture();
    glBindTexture(GL_TEXTURE_2D, texture ? texture->name() : 0);
    // These are client-memory addresses, so no array buffer may be bound at this point.
    const auto* base = reinterpret_cast<const GLubyte*>(vertexData_.data());
    glVertexPointer(2, GL_FLOAT, sizeof(ccV2F_C4B_T2F), base + offsetof(ccV2F_C4B_T2F, vertices));
    glTexCoordPointer(2, GL_FLOAT, sizeof(ccV2F_C4B_T2F), base + offsetof(ccV2F_C4B_T2F, texCoords));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ccV2F_C4B_T2F), base + offsetof(ccV2F_C4B_T2F, colors));
    const GLsizei count = static_cast<GLsizei>(vertexData_.size());
    // The radial vertices all share the centre as a fan, whereas the bar's four are ordered for a
    // strip.
    if (type_ == kCCProgressTimerTypeRadialCCW || type_ == kCCProgressTimerTypeRadialCW)
        glDrawArrays(GL_TRIANGLE_FAN, 0, count);
    else glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    // Puts back the blending that the test above treats as already in force.
    if (newBlend) glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
