/*
 * Turns each particle into a textured square of four corners, kept in a client-side array and
 * copied to a GL vertex buffer. Indices and texture coordinates are filled in for all slots ahead
 * of time, so an update writes just positions and colours. The path per frame is update, which
 * writes quads through step, then postStep, which uploads them, then draw. Changing the texture or
 * its rect rewrites the coordinates in the client array, and they reach the buffer with the next
 * upload.
 */
#include "CCParticleSystemQuad.h"

#include <cmath>
#include <cstdlib>

#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCParticleSystemQuad, CCParticleSystem)

CCParticleSystemQuad* CCParticleSystemQuad::particleWithFile(const std::string& plistFile) {
    return particleOfClassWithFile<CCParticleSystemQuad>(plistFile);
}

bool CCParticleSystemQuad::initWithTotalParticles(unsigned numberOfParticles) {
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;

    // At the limit of 16384 there are 65536 corners, and the highest index, 65535, just fits a
    // GLushort. Above it both pointers stay null and the failure branch below handles the case.
    if (numberOfParticles <= kCCParticleSystemQuadMaxParticles) {
        const size_t slots = size_t(numberOfParticles) + 1;
        quads_ = static_cast<ccV2F_C4B_T2F_Quad*>(std::calloc(slots, sizeof(ccV2F_C4B_T2F_Quad)));
        indices_ = static_cast<GLushort*>(std::calloc(slots * 6, sizeof(GLushort)));
    }
    if (!quads_ || !indices_) {
        NSLog("scene2d: Particle system: not enough memory");
        // One of the two allocations may have succeeded. Both are freed and reset to null, so the
        // destructor's own free calls do no harm.
        std::free(quads_);
        std::free(indices_);
        quads_ = nullptr;
        indices_ = nullptr;
        unscheduleUpdate();
        return false;
    }

    // Meaningful once a texture is set (every initialiser sets one).
    if (texture_)
        initTexCoordsWithRect(CGRectMake(0, 0, static_cast<float>(texture_->pixelsWide()),
                                         static_cast<float>(texture_->pixelsHigh())));
    initIndices();

    glGenBuffers(1, &quadsID_);
    glBindBuffer(GL_ARRAY_BUFFER, quadsID_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(quads_[0]) * allocatedParticles_), quads_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

CCParticleSystemQuad::~CCParticleSystemQuad() {
    std::free(quads_);
    std::free(indices_);
    if (quadsID_) glDeleteBuffers(1, &quadsID_);
}

// Two triangles per slot that share the diagonal between the second and third corner. Slot 2
// starts at corner 8 and gets 8, 9, 10 and 11, 10, 9. The pattern never depends on which particle
// uses the slot, so it is written once.
void CCParticleSystemQuad::initIndices() {
    for (unsigned i = 0; i < allocatedParticles_; ++i) {
        const auto i6 = size_t(i) * 6;
        const auto i4 = static_cast<GLushort>(i * 4);
        indices_[i6 + 0] = i4 + 0;
        indices_[i6 + 1] = i4 + 1;
        indices_[i6 + 2] = i4 + 2;
        indices_[i6 + 5] = i4 + 1;
        indices_[i6 + 4] = i4 + 2;
        indices_[i6 + 3] = i4 + 3;
    }
}

void CCParticleSystemQuad::initTexCoordsWithRect(CGRect rect) {
    // The coordinates are divided by the texture's pixel size, so a missing texture or a zero
    // dimension leaves them as they are.
    if (!texture_ || !quads_) return;
    const float wide = static_cast<float>(texture_->pixelsWide());
    const float high = static_cast<float>(texture_->pixelsHigh());
    if (wide <= 0 || high <= 0) return;

    const float s = CC_CONTENT_SCALE_FACTOR();
    // The rect is in points: the scale factor turns it into pixels, and the division into a
    // fraction of the texture. With a scale of 2 and a texture 64 pixels wide, x = 8 and width =
    // 16 give left = 16 / 64 = 0.25 and right = 0.25 + 32 / 64 = 0.75.
    const float left = rect.origin.x * s / wide;
    const float bottom = rect.origin.y * s / high;
    const float right = left + rect.size.width * s / wide;
    const float top = bottom + rect.size.height * s / high;

    // Images are stored top row first, so v runs downwards.
    for (unsigned i = 0; i < allocatedParticles_; ++i) {
        quads_[i].bl.texCoords = {left, top};
        quads_[i].br.texCoords = {right, top};
        quads_[i].tl.texCoords = {left, bottom};
        quads_[i].tr.texCoords = {right, bottom};
    }
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
    const CGSize size = texture ? texture->contentSize() : CGSizeZero;
    setTexture(texture, CGRectMake(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture, CGRect rect) {
    // Only another GL texture changes the texture (and perhaps the blending).
    const GLuint current = texture_ ? texture_->name() : 0;
    // This has to come before the coordinates are computed, because they are derived from the size
    // of texture_.
    if (texture && (!texture_ || texture->name() != current)) CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* spriteFrame) {
    NSAssert(spriteFrame && spriteFrame->offsetInPixels() == CGPointZero,
             "QuadParticle only supports SpriteFrames with no offsets");
    CCTexture2D* frameTexture = spriteFrame->texture();
    // When the frame shares the current GL texture nothing is done, and the coordinates keep
    // whatever rect was set before.
    if (!texture_ || !frameTexture || frameTexture->name() != texture_->name()) setTexture(frameTexture);
}

// Fills slot particleIdx_, so it relies on step keeping that index on the particle being handed
// over. The texture coordinates of the slot are left alone.
inline void CCParticleSystemQuad::writeQuad(const sCCParticle* p, CGPoint newPosition) {
    ccV2F_C4B_T2F_Quad& quad = quads_[particleIdx_];
    const ccColor4B color = ccParticleColorBytes(p->color);
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

    const float size2 = p->size / 2;
    const float x = newPosition.x;
    const float y = newPosition.y;
    // Unrotated particles skip the sine and cosine and get their corners by plain addition.
    if (p->rotation != 0) {
        const float x1 = -size2, y1 = -size2;
        const float x2 = size2, y2 = size2;
        // The sign is flipped so that positive degrees turn clockwise with y pointing up. For size
        // 10 and rotation 90 at the origin, cr is 0 and sr is -1, so the bottom-left corner (-5,
        // -5) moves to (-5, 5).
        const float r = -CC_DEGREES_TO_RADIANS(p->rotation);
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        quad.bl.vertices = {x1 * cr - y1 * sr + x, x1 * sr + y1 * cr + y};
        quad.br.vertices = {x2 * cr - y1 * sr + x, x2 * sr + y1 * cr + y};
        quad.tl.vertices = {x1 * cr - y2 * sr + x, x1 * sr + y2 * cr + y};
        quad.tr.vertices = {x2 * cr - y2 * sr + x, x2 * sr + y2 * cr + y};
    } else {
        quad.bl.vertices = {x - size2, y - size2};
        quad.br.vertices = {x + size2, y - size2};
        quad.tl.vertices = {x - size2, y + size2};
        quad.tr.vertices = {x + size2, y + size2};
    }
}

void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* p, CGPoint newPosition) { writeQuad(p, newPosition); }

void CCParticleSystemQuad::update(float dt) {
    step(dt, [this](const sCCParticle* p, CGPoint newPosition) { writeQuad(p, newPosition); });
}

void CCParticleSystemQuad::postStep() {
    glBindBuffer(GL_ARRAY_BUFFER, quadsID_);
    // Whole quads are copied, texture coordinates included, starting at slot 0 where the live
    // particles are.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(quads_[0]) * particleCount_), quads_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CCParticleSystemQuad::draw() {
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, quadsID_);

    // The stride is that of one corner, not of a quad, as GL steps through the corners singly.
    constexpr GLsizei stride = sizeof(ccV2F_C4B_T2F);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(offsetof(ccV2F_C4B_T2F, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const GLvoid*>(offsetof(ccV2F_C4B_T2F, colors)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(offsetof(ccV2F_C4B_T2F, texCoords)));

    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);

    // What the last update wrote and uploaded: a burst since then has no
    // quads yet, and particles that died since were not yet replaced.
    const unsigned drawn = particleIdx_ < particleCount_ ? particleIdx_ : particleCount_;
    // The indices come from client memory.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Six indices per quad: if the last update wrote 50 quads and a burst raised particleCount_ to
    // 80, drawn is 50 and 300 indices are used. If particleCount_ fell to 30 instead, 180 are
    // used.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(drawn * 6), GL_UNSIGNED_SHORT, indices_);

    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
