/*
 * Draws a node into a texture and then shows that texture on a grid that can be deformed. Before
 * the node is drawn, beforeDraw() sets a flat projection and redirects rendering; afterwards
 * afterDraw() puts the framebuffer back, sets perspective, orientation and camera, and calls
 * blit(). A derived class supplies the mesh through calculateVertexPoints(), blit() and reuse(),
 * whose versions here raise. Grid size, texture and step have to be set before the mesh is
 * calculated.
 */
#include "CCGridBase.h"

#include <cstdint>
#include <cstdlib>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGrabber.h"
#include "CCNode.h"
#include "CCNodeServices.h"
#include "CCTexture2D.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "Platforms/EAGLView.h"
#include "Support/CGPointExtension.h"
#include "ccGLMatrix.h"

NS_IMPLEMENT_CLASS(CCGridBase, NSObject)

bool CCGridBase::initWithSize(ccGridSize gridSize) {
    CCDirector* director = CCDirector::sharedDirector();
    const CGSize s = director->winSizeInPixels();
    // The texture's sides are powers of two while its content keeps the window size: 480x320 gives
    // 512x512, so the texture coordinates of the content run to 0.9375 and 0.625.
    const unsigned POTWide = nextPowerOfTwo(static_cast<unsigned>(s.width));
    const unsigned POTHigh = nextPowerOfTwo(static_cast<unsigned>(s.height));
    EAGLView* view = director->openGLView();
    const CCTexturePixelFormat format = view && view->pixelFormat() == kEAGLColorFormatRGB565
                                            ? kCCTexturePixelFormat_RGB565
                                            : kCCTexturePixelFormat_RGBA8888;
    // Four bytes a texel fit RGBA8888 and are more than RGB565 needs; the zeros make the picture
    // start empty.
    void* data = std::calloc(size_t(POTWide) * POTHigh, 4);
    if (!data) {
        NSLog("scene2d: CCGrid: not enough memory");
        return false;
    }
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(NSMake<CCTexture2D>(
        [&](CCTexture2D* t) { return t->initWithData(data, format, POTWide, POTHigh, s); }));
    std::free(data);
    if (!texture) {
        NSLog("scene2d: CCGrid: error creating texture");
        return false;
    }
    // Nearest texels: an undeformed grid then shows its node exactly as drawn
    // plainly, although the 3D projection's eye distance is a rounded value.
    texture->setAliasTexParameters();
    return initWithSize(gridSize, texture.get(), false);
}

bool CCGridBase::initWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
    if (!NSObject::init()) return false;
    active_ = false;
    reuseGrid_ = 0;
    gridSize_ = gridSize;
    texture_ = texture;
    isTextureFlipped_ = flipped;
    const CGSize content = texture->contentSizeInPixels();
    // Pixels per cell: 480 across 12 cells gives 40.
    step_ = CGPointMake(content.width / gridSize.x, content.height / gridSize.y);
    grabber_ = Ref<CCGrabber>::adopt(NSMake<CCGrabber>([](CCGrabber* g) { return g->init(); }));
    grabber_->grab(texture_.get());
    calculateVertexPoints();
    return true;
}

CCGridBase::~CCGridBase() {
    // A grid dropped while active would leave its perspective in force, so the director's
    // projection is put back.
    if (active_) setActive(false);
}

void CCGridBase::setTexture(CCTexture2D* texture) { texture_ = texture; }

void CCGridBase::setGrabber(CCGrabber* grabber) { grabber_ = grabber; }

void CCGridBase::setActive(bool active) {
    if (active && grabber_ && !grabber_->usable()) {
        NSLog("scene2d: CCGrid: no framebuffer; drawing the node without the effect");
        active = false;
    }
    active_ = active;
    if (!active) ccDirectorRestoreProjection();
}

void CCGridBase::setIsTextureFlipped(bool flipped) {
    if (isTextureFlipped_ != flipped) {
        isTextureFlipped_ = flipped;
        // In CCGrid3D this also returns moved vertices to the flat grid.
        calculateVertexPoints();
    }
}

ccTex2F CCGridBase::texCoordFor(float x, float y) const {
    const float w = static_cast<float>(texture_->pixelsWide());
    const float h = static_cast<float>(texture_->pixelsHigh());
    const float contentH = texture_->contentSizeInPixels().height;
    // Flipping mirrors y within the content, not within the whole texture. With 320 rows of
    // content in a texture 512 high, y 0 gives 0 unflipped and 320 / 512 = 0.625 flipped.
    return ccTex2F{x / w, isTextureFlipped_ ? (contentH - y) / h : y / h};
}

void CCGridBase::set2DProjection() {
    const CGSize s = CCDirector::sharedDirector()->winSizeInPixels();
    // Acts on whichever matrix is current, which has to be the modelview: it drops the frame's
    // rotation so that the node lands upright in the texture.
    glLoadIdentity();
    glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, s.width, 0, s.height, -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
}

void CCGridBase::set3DProjection() {
    CCDirector* director = CCDirector::sharedDirector();
    const CGSize s = director->displaySizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(s.width), static_cast<GLsizei>(s.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setPerspective(60, s.width / s.height, 0.5f, 1500.0f);
    // A view drawing straight into the landscape window turns it as the
    // director's own projections.
    if (EAGLView* view = director->openGLView()) view->turnProjectionIntoWindow();
    glMatrixMode(GL_MODELVIEW);
    // The modelview starts afresh, so applyLandscape() has to come after this to bring the
    // orientation back.
    glLoadIdentity();
    setLookAt(s.width / 2, s.height / 2, director->getZEye(), s.width / 2, s.height / 2, 0, 0, 1, 0);
}

void CCGridBase::applyLandscape() {
    CCDirectorIOS* director = CCDirector::sharedDirector();
    const CGSize display = director->displaySizeInPixels();
    const float w = display.width / 2, h = display.height / 2;
    switch (director->deviceOrientation()) {
    case kCCOrientationPortraitUpsideDown:
        glTranslatef(w, h, 0);
        glRotatef(180, 0, 0, 1);
        glTranslatef(-w, -h, 0);
        break;
    case kCCOrientationLandscapeRight:
        glTranslatef(w, h, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    case kCCOrientationLandscapeLeft:
        glTranslatef(w, h, 0);
        glRotatef(-90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    default:
        break;
    }
}

void CCGridBase::beforeDraw() {
    set2DProjection();
    grabber_->beforeRender(texture_.get());
}

void CCGridBase::afterDraw(CCNode* target) {
    // The framebuffer goes back first, or the grid would be drawn into the very texture it
    // samples.
    grabber_->afterRender(texture_.get());
    set3DProjection();
    applyLandscape();
    if (target->camera()->dirty()) {
        // The camera works about the node's anchor point, so the origin is moved there before
        // locate() and back after it.
        const CGPoint offset = target->anchorPointInPixels();
        glTranslatef(offset.x, offset.y, 0);
        target->camera()->locate();
        glTranslatef(-offset.x, -offset.y, 0);
    }
    // CCGrid3D's blit() binds no texture itself, so the bind has to come first.
    glBindTexture(GL_TEXTURE_2D, texture_->name());
    blit();
}

void CCGridBase::blit() { NSException::raise("GridBase", "Abstract class needs implementation"); }

void CCGridBase::reuse() { NSException::raise("GridBase", "Abstract class needs implementation"); }

void CCGridBase::calculateVertexPoints() { NSException::raise("GridBase", "Abstract class needs implementation"); }

std::string CCGridBase::description() const {
    return NSFormat("<%s = %08X | Dimensions = %ix%i>", className(), reinterpret_cast<uintptr_t>(this), gridSize_.x,
                    gridSize_.y);
}
