/*
 * Builds a textured band from points and fades it with age. addPointAt turns each location into a
 * pair of vertices in the last segment and opens another segment when that one is full; update()
 * moves the clock, and draw() hands clock, fade time and colour to each segment. Fading happens
 * while drawing: a segment marks itself finished in draw(), and a later addPointAt moves it to the
 * reuse list. The last segment is never moved, so there is always one to fill.
 */
#include "CCRibbon.h"

#include <cmath>

#include "CCTextureCache.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCRibbonSegment, NSObject)
NS_IMPLEMENT_CLASS(CCRibbon, CCNode, cls.method("update:", &CCRibbon::update);)

// --- segment -------------------------------------------------------------------------------

bool CCRibbonSegment::init() {
    reset();
    return true;
}

void CCRibbonSegment::reset() {
    end = 0;
    begin = 0;
    finished = false;
}

std::string CCRibbonSegment::description() const {
    return NSFormat("<%s = %08X | end = %i, begin = %i>", className(), reinterpret_cast<uintptr_t>(this), end, begin);
}

void CCRibbonSegment::draw(float curTime, float fadeTime, ccColor4B color) {
    // begin reaches 50 only when the segment was filled and all its points expired. A partly
    // filled segment whose points have faded is not finished and can still take new ones.
    if (begin >= kCCRibbonSegmentPoints) {
        // Every point has faded: the ribbon may reuse the segment.
        finished = true;
        return;
    }
    // The ribbon switches the colour array off before drawing its segments, so at clock 0 this
    // single colour applies to all vertices.
    if (curTime == 0) {
        glColor4ub(color.r, color.g, color.b, color.a);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        for (unsigned i = begin; i < end; ++i) {
            GLubyte* c = &colors[i * 8];
            c[0] = c[4] = color.r;
            c[1] = c[5] = color.g;
            c[2] = c[6] = color.b;
            // Age as a fraction of the fade time: a point made at 2 with a fade time of 4 gives
            // 0.25 at clock 3, and an alpha of 191. Alpha comes from age alone here; color.a is
            // not used.
            const float alive = (curTime - creationTime[i]) / fadeTime;
            // A fade time of 0 makes the age NaN: such a point has faded too.
            if (alive > 1 || std::isnan(alive)) {
                // Points are stored in order of creation, so the expired ones sit at the front and
                // counting them moves begin to the first live point.
                ++begin;
                c[3] = c[7] = 0;
            } else {
                c[3] = c[7] = static_cast<GLubyte>(static_cast<int>(255 - clampValue(alive, 0, 1) * 255));
            }
        }
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, &colors[begin * 8]);
    }
    if (end <= begin) return;
    // Vertices, texture coordinates and colours must all start at the same point, hence the common
    // offset begin with 6, 4 and 8 values per point. Each point gives two vertices to the strip.
    glVertexPointer(3, GL_FLOAT, 0, &verts[begin * 6]);
    glTexCoordPointer(2, GL_FLOAT, 0, &coords[begin * 4]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>((end - begin) * 2));
}

// --- ribbon --------------------------------------------------------------------------------

CCRibbon* CCRibbon::ribbonWithWidth(float width, const std::string& image, float length, ccColor4B color,
                                    float fade) {
    return NSMakeAutoreleased<CCRibbon>(
        [&](CCRibbon* r) { return r->initWithWidth(width, image, length, color, fade); });
}

bool CCRibbon::initWithWidth(float width, const std::string& image, float length, ccColor4B color, float fade) {
    if (!CCNode::init()) return false;
    segments_ = Ref<NSMutableArray>::adopt(NSMake<NSMutableArray>([](NSMutableArray* a) { return a->init(); }));
    deletedSegments_ = Ref<NSMutableArray>::adopt(NSMake<NSMutableArray>([](NSMutableArray* a) { return a->init(); }));
    // addPointAt takes the last segment without a check, so one empty segment must exist from the
    // start.
    segments_->addObject(NSCreate<CCRibbonSegment>());

    textureLength_ = length;
    color_ = color;
    fadeTime_ = fade;
    lastLocation_ = CGPointZero;
    lastWidth_ = width / 2;
    texVPos_ = 0;
    curTime_ = 0;
    pastFirstPoint_ = false;
    blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

    // An empty name means no texture, and setTexture then sets the content size to zero.
    setTexture(image.empty() ? nullptr : CCTextureCache::sharedTextureCache()->addImage(image));
    if (texture_) {
        ccTexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        texture_->setTexParameters(&params);
    }
    return true;
}

void CCRibbon::setTexture(CCTexture2D* texture) {
    texture_ = texture;
    setContentSizeInPixels(texture ? texture->contentSizeInPixels() : CGSizeZero);
}

CGPoint CCRibbon::rotatePoint(CGPoint point, float rotation) {
    const float c = std::cos(rotation), s = std::sin(rotation);
    return ccp(point.x * c - point.y * s, point.x * s + point.y * c);
}

float CCRibbon::sideOfLine(CGPoint p, CGPoint l1, CGPoint l2) {
    const CGPoint vp = ccpPerp(ccpSub(l1, l2));
    const CGPoint vx = ccpSub(p, l1);
    return ccpDot(vx, vp);
}

void CCRibbon::update(float delta) {
    curTime_ += delta;
    // Kept so that the start of the band can be dated one update back.
    delta_ = delta;
}

void CCRibbon::addPointAt(CGPoint location, float width) {
    location = ccpMult(location, CC_CONTENT_SCALE_FACTOR());
    width = width * 0.5f;
    // One point gives no direction, so it is only remembered; its vertices are made when the
    // second point arrives.
    if (!pastFirstPoint_) {
        lastWidth_ = width;
        lastLocation_ = location;
        pastFirstPoint_ = true;
        return;
    }

    // The quarter turn lays the offsets across the path. Going from (0, 0) to (10, 0) with a half
    // width of 5, p1 is (10, 5) and p2 is (10, -5).
    const float r = pointToAngle(ccpSub(lastLocation_, location)) + static_cast<float>(M_PI_2);
    const CGPoint p1 = ccpAdd(rotatePoint(ccp(-width, 0), r), location);
    const CGPoint p2 = ccpAdd(rotatePoint(ccp(width, 0), r), location);
    const float len = pointDistance(lastLocation_, location);
    // The texture advances with distance: 32 pixels at a texture length of 64 add 0.5. The length
    // must not be 0.
    const float tend = texVPos_ + len / textureLength_;

    // Faded segments other than the one being filled wait for reuse.
    for (unsigned i = segments_->count(); i-- > 1;) {
        // The index is i - 1 after the countdown, so with three segments 1 and 0 are visited and
        // 2, the last, is left alone. Going backwards keeps the remaining indices valid after a
        // removal.
        auto* old = static_cast<CCRibbonSegment*>(segments_->objectAtIndex(i - 1));
        if (old->finished) {
            deletedSegments_->addObject(old);
            segments_->removeObjectAtIndex(i - 1);
        }
    }

    auto* seg = static_cast<CCRibbonSegment*>(segments_->lastObject());
    if (seg->end >= kCCRibbonSegmentPoints) {
        Ref<CCRibbonSegment> next;
        if (deletedSegments_->count() > 0) {
            // The Ref takes hold before the array lets go, so the segment survives its removal.
            next = static_cast<CCRibbonSegment*>(deletedSegments_->objectAtIndex(0));
            deletedSegments_->removeObjectAtIndex(0);
            next->reset();
        } else {
            next = NSCreate<CCRibbonSegment>();
        }
        // The new segment starts where the full one ends, so the band stays joined.
        const unsigned last = seg->end - 1;
        next->creationTime[0] = seg->creationTime[last];
        for (unsigned k = 0; k < 6; ++k) next->verts[k] = seg->verts[last * 6 + k];
        for (unsigned k = 0; k < 4; ++k) next->coords[k] = seg->coords[last * 4 + k];
        // With end at 1 the block for an empty segment below is skipped; that block serves only
        // the ribbon's first segment.
        next->end = 1;
        segments_->addObject(next.get());
        seg = next.get();
    }

    if (seg->end == 0) {
        const CGPoint l1 = ccpAdd(rotatePoint(ccp(-lastWidth_, 0), r), lastLocation_);
        const CGPoint l2 = ccpAdd(rotatePoint(ccp(lastWidth_, 0), r), lastLocation_);
        // The start was recorded by an earlier call, so it is dated one update before the point
        // being added.
        seg->creationTime[0] = curTime_ - delta_;
        float* v = seg->verts;
        v[0] = l1.x, v[1] = l1.y, v[2] = 0;
        v[3] = l2.x, v[4] = l2.y, v[5] = 0;
        float* t = seg->coords;
        t[0] = 0, t[1] = texVPos_;
        t[2] = 1, t[3] = texVPos_;
        seg->end = 1;
    }

    // At most 49 here, because a full segment has been replaced above.
    const unsigned i = seg->end;
    seg->creationTime[i] = curTime_;
    float* v = &seg->verts[i * 6];
    v[0] = p1.x, v[1] = p1.y, v[2] = 0;
    v[3] = p2.x, v[4] = p2.y, v[5] = 0;
    float* t = &seg->coords[i * 4];
    t[0] = 0, t[1] = tend;
    t[2] = 1, t[3] = tend;
    seg->end += 1;

    texVPos_ = tend;
    lastLocation_ = location;
    lastPoint1_ = p1;
    lastPoint2_ = p2;
    lastWidth_ = width;
}

void CCRibbon::draw() {
    if (segments_->count() == 0) return;
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    // Segments without live points are called as well, since this call is where they become
    // finished.
    for (NSObject* o : *segments_) static_cast<CCRibbonSegment*>(o)->draw(curTime_, fadeTime_, color_);
    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    // Switched on again because the engine's other drawing expects the colour array enabled.
    glEnableClientState(GL_COLOR_ARRAY);
}
