/*
 * Computes where each grid effect puts its vertices at a normalised time. The factories run an
 * init method that stores the size and duration first and the effect's own parameters after; the
 * base class then puts the grid on the node at start, and update needs that grid. Updates read the
 * undeformed vertex and write the moved one, so deformation does not pile up from frame to frame.
 * A grid of n by m cells has n + 1 by m + 1 vertices, hence the inclusive loops. Wave, ripple,
 * liquid and twirl effects scale amplitude_ by amplitudeRate_, which an amplitude wrapper can
 * drive over time.
 */
#include "CCActionGrid3D.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "CCGrid3D.h"
#include "Foundation/NSException.h"
#include "Support/CGPointExtension.h"
#include "ccContentScale.h"

NS_IMPLEMENT_CLASS(CCWaves3D, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCFlipX3D, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCFlipY3D, CCFlipX3D)
NS_IMPLEMENT_CLASS(CCLens3D, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCRipple3D, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCShaky3D, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCLiquid, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCWaves, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCTwirl, CCGrid3DAction)
NS_IMPLEMENT_CLASS(CCPageTurn3D, CCGrid3DAction)

namespace {
constexpr float kGrid3DPi = static_cast<float>(M_PI);

// Effect centres are given in points but compared with grid vertices in pixels. At a scale factor
// of 2, (100, 50) becomes (200, 100).
CGPoint inPixels(CGPoint p) {
    const float s = effectiveContentScaleFactor();
    return CGPointMake(p.x * s, p.y * s);
}

// A whole number from -range to range - 1 from the process-wide sequence.
float grid3DRandomShift(int range) { return static_cast<float>(rand() % (range * 2) - range); }
}  // namespace

// --- waves 3D ------------------------------------------------------------------------------------

CCWaves3D* CCWaves3D::actionWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCWaves3D>(
        [&](CCWaves3D* a) { return a->initWithWaves(waves, amplitude, gridSize, duration); });
}

bool CCWaves3D::initWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    // Full strength until someone sets another rate. Copies pass through this method too, so they
    // also begin at 1.
    amplitudeRate_ = 1.0f;
    return true;
}

void CCWaves3D::update(float t) {
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            // The time term makes waves_ full swings over the duration; the position term delays
            // them by one radian per 100 units of x + y, so the wave runs diagonally. At x + y = 0
            // with 4 waves, t = 1/16 gives sin(pi/2) = 1 and z rises by the whole amplitude. At t
            // = 0 the surface is already rippled, because the position term is there from the
            // start.
            v.z += sinf(kGrid3DPi * t * waves_ * 2 + (v.x + v.y) * .01f) * amplitude_ * amplitudeRate_;
            setVertex(ccg(i, j), v);
        }
    }
}

NSObject* CCWaves3D::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCWaves3D* c) { return c->initWithWaves(waves_, amplitude_, gridSize_, duration_); });
}

// --- flips ---------------------------------------------------------------------------------------

CCFlipX3D* CCFlipX3D::actionWithDuration(float duration) {
    return NSMakeAutoreleased<CCFlipX3D>([&](CCFlipX3D* a) { return a->initWithDuration(duration); });
}

// One cell is enough: its four corners are the whole picture.
bool CCFlipX3D::initWithDuration(float duration) { return initWithSize(ccg(1, 1), duration); }

bool CCFlipX3D::initWithSize(ccGridSize gridSize, float duration) {
    // update moves only the four corners of cell (0,0), so vertices of a larger grid would stay
    // behind. Duration inits and copies come through this check as well.
    if (gridSize.x != 1 || gridSize.y != 1) NSException::raise("FlipX3D", "Grid size must be (1,1)");
    return CCGrid3DAction::initWithSize(gridSize, duration);
}

void CCFlipX3D::update(float t) {
    // The angle runs from 0 to pi. Its sine drives the depth, strongest at half time, and the
    // cosine of its half shrinks from 1 to 0 and drives the swap of the two vertical edges.
    const float angle = kGrid3DPi * t;
    const float mz = sinf(angle);
    const float mx = cosf(angle / 2);
    const ccVertex3F v0 = originalVertex(ccg(1, 1));
    const ccVertex3F v1 = originalVertex(ccg(0, 0));
    const float x0 = v0.x, x1 = v1.x;
    float x;
    ccGridSize a, b, c, d;
    // Finds which column of the grid holds the larger x, so that a and b are the low edge and c
    // and d the high edge whichever way the grid is laid out.
    if (x0 > x1) {
        a = ccg(0, 0);
        b = ccg(0, 1);
        c = ccg(1, 0);
        d = ccg(1, 1);
        x = x0;
    } else {
        c = ccg(0, 0);
        d = ccg(0, 1);
        a = ccg(1, 0);
        b = ccg(1, 1);
        x = x1;
    }
    // The low edge moves from 0 to x while the high edge moves from x to 0, which leaves the
    // picture mirrored. For x = 480 at half time, diffX is about 140.6 and diffZ is 120, so the
    // edges stand at 140.6 and 339.4, one 120 nearer and the other 120 farther.
    const float diffX = x - x * mx;
    const float diffZ = fabsf(floorf(x * mz / 4.0f));

    ccVertex3F v = originalVertex(a);
    // Assigned, not added: the low edge is taken to lie at x = 0 when undeformed.
    v.x = diffX;
    v.z += diffZ;
    setVertex(a, v);
    v = originalVertex(b);
    v.x = diffX;
    v.z += diffZ;
    setVertex(b, v);
    v = originalVertex(c);
    v.x -= diffX;
    v.z -= diffZ;
    setVertex(c, v);
    v = originalVertex(d);
    v.x -= diffX;
    v.z -= diffZ;
    setVertex(d, v);
}

CCFlipY3D* CCFlipY3D::actionWithDuration(float duration) {
    return NSMakeAutoreleased<CCFlipY3D>([&](CCFlipY3D* a) { return a->initWithDuration(duration); });
}

// The same turn as CCFlipX3D::update but about the horizontal axis, so rows are paired instead of
// columns. The 1 by 1 size check is inherited.
void CCFlipY3D::update(float t) {
    const float angle = kGrid3DPi * t;
    const float mz = sinf(angle);
    const float my = cosf(angle / 2);
    const ccVertex3F v0 = originalVertex(ccg(1, 1));
    const ccVertex3F v1 = originalVertex(ccg(0, 0));
    const float y0 = v0.y, y1 = v1.y;
    float y;
    ccGridSize a, b, c, d;
    // Here a and c are the low edge and b and d the high edge; the other branch handles a grid
    // whose y runs downwards.
    if (y0 > y1) {
        a = ccg(0, 0);
        b = ccg(0, 1);
        c = ccg(1, 0);
        d = ccg(1, 1);
        y = y0;
    } else {
        b = ccg(0, 0);
        a = ccg(0, 1);
        d = ccg(1, 0);
        c = ccg(1, 1);
        y = y1;
    }
    // For y = 320 at half time, diffY is about 93.7 and diffZ is 80.
    const float diffY = y - y * my;
    const float diffZ = fabsf(floorf(y * mz / 4.0f));

    ccVertex3F v = originalVertex(a);
    v.y = diffY;
    v.z += diffZ;
    setVertex(a, v);
    v = originalVertex(b);
    v.y -= diffY;
    v.z -= diffZ;
    setVertex(b, v);
    v = originalVertex(c);
    v.y = diffY;
    v.z += diffZ;
    setVertex(c, v);
    v = originalVertex(d);
    v.y -= diffY;
    v.z -= diffZ;
    setVertex(d, v);
}

// --- lens ------------------------------------------------------------------------------------------

CCLens3D* CCLens3D::actionWithPosition(CGPoint position, float radius, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCLens3D>(
        [&](CCLens3D* a) { return a->initWithPosition(position, radius, gridSize, duration); });
}

bool CCLens3D::initWithPosition(CGPoint position, float radius, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    // setPosition skips a position equal to the stored one, so position_ must hold a different
    // value beforehand for positionInPixels_ to be filled in.
    position_ = CGPointMake(-1, -1);
    setPosition(position);
    radius_ = radius;
    lensEffect_ = 0.7f;
    dirty_ = true;
    return true;
}

void CCLens3D::setPosition(CGPoint position) {
    // Only a real move marks the lens dirty, so setting the same position again costs no
    // recomputation.
    if (position.x != position_.x || position.y != position_.y) {
        position_ = position;
        positionInPixels_ = inPixels(position);
        dirty_ = true;
    }
}

void CCLens3D::update(float) {
    // The lens does not depend on time. The vertices are computed once and again after a move; in
    // between, the grid keeps what was written.
    if (!dirty_) return;
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            CGPoint vect = ccpSub(positionInPixels_, CGPointMake(v.x, v.y));
            const float r = pointLength(vect);
            if (r < radius_) {
                // Falls from 1 at the centre to 0 at the rim. A zero is replaced because its
                // logarithm would be minus infinity.
                float pre = (radius_ - r) / radius_;
                if (pre == 0) pre = 0.001f;
                // Together with the next line this is radius_ * pre^lensEffect_. With radius 100,
                // r = 50 and effect 0.7, pre is 0.5, newR about 61.6, and z rises by about 43.1.
                const float l = logf(pre) * lensEffect_;
                const float newR = expf(l) * radius_;
                // A vertex exactly at the centre has no direction to normalise and keeps its
                // undeformed height.
                if (pointLength(vect) > 0) {
                    vect = pointNormalize(vect);
                    const CGPoint newVect = ccpMult(vect, newR);
                    v.z += pointLength(newVect) * lensEffect_;
                }
            }
            // Vertices outside the radius are written back too, which flattens the places a moved
            // lens has left.
            setVertex(ccg(i, j), v);
        }
    }
    dirty_ = false;
}

NSObject* CCLens3D::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                           [&](CCLens3D* c) { return c->initWithPosition(position_, radius_, gridSize_, duration_); });
}

// --- ripple ----------------------------------------------------------------------------------------

CCRipple3D* CCRipple3D::actionWithPosition(CGPoint position, float radius, int waves, float amplitude,
                                           ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCRipple3D>([&](CCRipple3D* a) {
        return a->initWithPosition(position, radius, waves, amplitude, gridSize, duration);
    });
}

bool CCRipple3D::initWithPosition(CGPoint position, float radius, int waves, float amplitude, ccGridSize gridSize,
                                  float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    setPosition(position);
    radius_ = radius;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

void CCRipple3D::setPosition(CGPoint position) {
    // Both forms are kept: update needs pixels, while copyWithZone must pass on the points,
    // because initWithPosition scales them again.
    position_ = position;
    positionInPixels_ = inPixels(position);
}

void CCRipple3D::update(float t) {
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            const CGPoint vect = ccpSub(positionInPixels_, CGPointMake(v.x, v.y));
            const float r = pointLength(vect);
            // With a radius of 0 no vertex passes this test, so the division below is not reached.
            if (r < radius_) {
                const float inner = radius_ - r;
                // The squared falloff is 1 at the centre and 0 at the rim, so the ripple meets the
                // flat surroundings without a step. Since inner shrinks outwards, crests travel
                // away from the centre for positive waves_. With radius 200, r = 100 and amplitude
                // 40 at t = 0, the rate is 0.25, sin(10) is about -0.544 and z drops by about 5.4.
                const float rate = powf(inner / radius_, 2);
                v.z += sinf(t * kGrid3DPi * waves_ * 2 + inner * 0.1f) * amplitude_ * amplitudeRate_ * rate;
            }
            setVertex(ccg(i, j), v);
        }
    }
}

NSObject* CCRipple3D::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCRipple3D* c) {
        return c->initWithPosition(position_, radius_, waves_, amplitude_, gridSize_, duration_);
    });
}

// --- shaky -----------------------------------------------------------------------------------------

CCShaky3D* CCShaky3D::actionWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCShaky3D>(
        [&](CCShaky3D* a) { return a->initWithRange(range, shakeZ, gridSize, duration); });
}

bool CCShaky3D::initWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

void CCShaky3D::update(float) {
    // A range of 0 would divide by zero in the draw: no shaking then.
    if (randrange_ < 1) return;
    // Every frame draws new offsets around the undeformed vertex, so the grid jitters without
    // drifting and the same t gives a different picture each time. A range of 4 shifts by -4 to 3.
    // Each vertex takes two draws, or three with shakeZ_, from the shared rand() sequence.
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            v.x += grid3DRandomShift(randrange_);
            v.y += grid3DRandomShift(randrange_);
            if (shakeZ_) v.z += grid3DRandomShift(randrange_);
            setVertex(ccg(i, j), v);
        }
    }
}

NSObject* CCShaky3D::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                           [&](CCShaky3D* c) { return c->initWithRange(randrange_, shakeZ_, gridSize_, duration_); });
}

// --- liquid ----------------------------------------------------------------------------------------

CCLiquid* CCLiquid::actionWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCLiquid>(
        [&](CCLiquid* a) { return a->initWithWaves(waves, amplitude, gridSize, duration); });
}

bool CCLiquid::initWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

void CCLiquid::update(float t) {
    // Starts at 1 and stops short of the last index to keep the border fixed, so the picture's
    // outline does not move. A 10 by 10 grid moves 81 of its 121 vertices; a grid one cell wide or
    // high moves none.
    for (int i = 1; i < gridSize_.x; ++i) {
        for (int j = 1; j < gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            const float x = v.x, y = v.y;
            // Each axis is shifted by its own coordinate only, which stretches and squeezes the
            // picture instead of bending it. The saved x and y keep both phases on the undeformed
            // position.
            v.x = x + sinf(t * kGrid3DPi * waves_ * 2 + x * .01f) * amplitude_ * amplitudeRate_;
            v.y = y + sinf(t * kGrid3DPi * waves_ * 2 + y * .01f) * amplitude_ * amplitudeRate_;
            setVertex(ccg(i, j), v);
        }
    }
}

NSObject* CCLiquid::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCLiquid* c) { return c->initWithWaves(waves_, amplitude_, gridSize_, duration_); });
}

// --- waves -----------------------------------------------------------------------------------------

CCWaves* CCWaves::actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize,
                                  float duration) {
    return NSMakeAutoreleased<CCWaves>([&](CCWaves* a) {
        return a->initWithWaves(waves, amplitude, horizontal, vertical, gridSize, duration);
    });
}

bool CCWaves::initWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize,
                            float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    horizontal_ = horizontal;
    vertical_ = vertical;
    return true;
}

void CCWaves::update(float t) {
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            // The flags name the kind of wave, not the axis moved: vertical_ shifts x and
            // horizontal_ shifts y. With both set, the y phase uses the x just shifted, so
            // swapping these lines changes the shape. Border vertices move as well.
            if (vertical_) v.x += sinf(t * kGrid3DPi * waves_ * 2 + v.y * .01f) * amplitude_ * amplitudeRate_;
            if (horizontal_) v.y += sinf(t * kGrid3DPi * waves_ * 2 + v.x * .01f) * amplitude_ * amplitudeRate_;
            setVertex(ccg(i, j), v);
        }
    }
}

NSObject* CCWaves::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCWaves* c) {
        return c->initWithWaves(waves_, amplitude_, horizontal_, vertical_, gridSize_, duration_);
    });
}

// --- twirl -----------------------------------------------------------------------------------------

CCTwirl* CCTwirl::actionWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize,
                                     float duration) {
    return NSMakeAutoreleased<CCTwirl>(
        [&](CCTwirl* a) { return a->initWithPosition(position, twirls, amplitude, gridSize, duration); });
}

bool CCTwirl::initWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    setPosition(position);
    twirls_ = twirls;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

void CCTwirl::setPosition(CGPoint position) {
    position_ = position;
    positionInPixels_ = inPixels(position);
}

void CCTwirl::update(float t) {
    const CGPoint c = positionInPixels_;
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F v = originalVertex(ccg(i, j));
            // The distance that sets the turning angle is counted in cells from the middle of the
            // grid, while the rotation below is about the effect's position in pixels. Moving the
            // position therefore shifts the pivot but not the pattern of angles.
            const CGPoint avg = CGPointMake(i - gridSize_.x / 2.0f, j - gridSize_.y / 2.0f);
            const float r = pointLength(avg);
            const float amp = 0.1f * amplitude_ * amplitudeRate_;
            // The cosine starts at about 0, so the picture begins almost untwisted and swings both
            // ways twirls_ times. On a 10 by 10 grid, vertex (10, 5) has r = 5; with amplitude 1,
            // one twirl and t = 0.25 the cosine is -1 and a is -0.5 radians.
            const float a = r * cosf(kGrid3DPi / 2.0f + t * kGrid3DPi * twirls_ * 2) * amp;
            // A plain rotation about c, which keeps each vertex's distance from it. Both offsets
            // are computed before v is changed, since each needs the old x and y.
            const float dx = sinf(a) * (v.y - c.y) + cosf(a) * (v.x - c.x);
            const float dy = cosf(a) * (v.y - c.y) - sinf(a) * (v.x - c.x);
            v.x = c.x + dx;
            v.y = c.y + dy;
            setVertex(ccg(i, j), v);
        }
    }
}

NSObject* CCTwirl::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCTwirl* c) {
        return c->initWithPosition(position_, twirls_, amplitude_, gridSize_, duration_);
    });
}

// --- page turn -------------------------------------------------------------------------------------

CCPageTurn3D* CCPageTurn3D::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCPageTurn3D>([&](CCPageTurn3D* a) { return a->initWithSize(gridSize, duration); });
}

// Curls the page round an imaginary cone whose tip lies below the page at (0, ay) and whose
// half-angle is theta. At t = 0 the cone is opened flat and x and y come out unchanged; as theta
// shrinks, the page rolls up tighter.
void CCPageTurn3D::update(float t) {
    // The tip stays at -100 for the first quarter, then drops quadratically: at t = 1, tt is 0.75,
    // deltaAy 281.25 and ay -381.25.
    const float tt = std::max(0.0f, t - 0.25f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;
    // The square root makes the curl quick at first: at t = 0.25 theta has already fallen from
    // pi/2 to pi/4.
    const float deltaTheta = -static_cast<float>(M_PI_2) * sqrtf(t);
    const float theta = static_cast<float>(M_PI_2) + deltaTheta;
    const float sinTheta = sinf(theta);
    const float cosTheta = cosf(theta);
    for (int i = 0; i <= gridSize_.x; ++i) {
        for (int j = 0; j <= gridSize_.y; ++j) {
            ccVertex3F p = originalVertex(ccg(i, j));
            // The distance from the tip to the vertex stays the same when paper is rolled. With ay
            // at -100 or lower, a page with y from 0 up gives R of at least 100, so the division
            // by R below holds.
            const float R = sqrtf(p.x * p.x + (p.y - ay) * (p.y - ay));
            const float r = R * sinTheta;
            const float alpha = asinf(p.x / R);
            // The arc R * alpha on the flat page equals r * beta round the cone, so the paper is
            // not stretched.
            const float beta = alpha / sinTheta;
            const float cosBeta = cosf(beta);
            // Beyond half a turn the sine goes negative and would carry the vertex past the spine,
            // so x is held at 0.
            if (static_cast<double>(beta) <= M_PI) p.x = r * sinf(beta);
            else p.x = 0;
            p.y = R + ay - (r * (1 - cosBeta) * sinTheta);
            p.z = (r * (1 - cosBeta) * cosTheta) / 7;
            // Keeps the page at least 0.5 in front of the zero plane. At t = 0 the computed depth
            // is about 0, so the whole page begins at 0.5.
            if (p.z < 0.5f) p.z = 0.5f;
            setVertex(ccg(i, j), p);
        }
    }
}
