/*
 * Turns a request for a frame into a scheduler tick, a scene switch and a drawn, swapped picture,
 * and keeps the projection, orientation and content scale that picture depends on. The projection
 * is set for the portrait extent; a rotation inside the frame's pushed matrix fits landscape
 * content into it, while callers get swapped sizes and converted points. A reshape or a new scale
 * first recomputes winSizeInPixels_, then sets the projection from it. Code run by the tick or by
 * drawing can end the director, so the view is checked again after it.
 */
#include "CCDirectorIOS.h"

#include "CCNode.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "GL/GLES.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "ccContentScale.h"
#include "ccGLMatrix.h"

NS_IMPLEMENT_CLASS(CCDirectorIOS, CCDirector)

bool CCDirectorIOS::init() {
    if (!CCDirector::init()) return false;
    deviceOrientation_ = kCCOrientationPortrait;
    // The scale is process-wide, so initialising a director also resets whatever had been set
    // before.
    ccContentScaleFactor = 1.0f;
    runningThread_ = std::this_thread::get_id();
    return true;
}

// --- the frame ---------------------------------------------------------------------------

void CCDirectorIOS::drawScene() {
    Ref<CCDirectorIOS> keep(this);
    calculateDeltaTime();

    if (!isPaused_) {
        // What the tick runs may end the director, which purges the scheduler:
        // it stays alive until its tick returns.
        Ref<CCScheduler> scheduler = CCScheduler::sharedScheduler();
        scheduler->tick(dt);
    }

    // Without a view (none set yet, or released by end) there is nothing to
    // draw into; the scene switch still happens.
    const bool drawing = openGLView_ != nullptr;
    if (drawing) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Switching after the tick lets a scene asked for during it be drawn in this same frame.
    if (nextScene_) setNextScene();
    // The flag was taken before the clear and the view is read again after the switch: a view that
    // went away cannot be drawn into, and one that arrived during the switch was not cleared, so
    // it waits for the next frame.
    if (!drawing || !openGLView_) return;

    glPushMatrix();
    applyOrientation();

    // The default state every node's draw relies on.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);

    // Where views with opaque contents cover the frame (the social dashboard)
    // the scene would not show: a software rasteriser would pay for every
    // pixel of it, so it is drawn only round what they leave, or not at all.
    GLint box[4] = {};
    const bool cut = openGLView_->sceneShowsOnlyIn(box);
    if (!cut || (box[2] > 0 && box[3] > 0)) {
        if (cut) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(box[0], box[1], box[2], box[3]);
        }
        // The local reference keeps the scene alive through its own visit, which may replace
        // runningScene_.
        if (Ref<CCScene> running = runningScene_) running->visit();
        if (Ref<CCNode> notification = notificationNode_) notification->visit();
        if (displayFPS_) showFPS();
        // Left on, the scissor would also confine the next frame's glClear to this box.
        if (cut) glDisable(GL_SCISSOR_TEST);
    }

    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();

    // What the scene ran may have ended the director and released the view.
    if (Ref<EAGLView> view = openGLView_) view->swapBuffers();
}

// --- projection ------------------------------------------------------------------------------

void CCDirectorIOS::setProjection(ccProjectionMode projection) {
    // The unswapped portrait size is used in landscape too, because applyOrientation() does the
    // turning: in 2D a 320x480 view at scale 1 gets x from 0 to 320 and y from 0 to 480 whichever
    // way the device is held.
    const CGSize size = winSizeInPixels_;
    bool set = true;
    switch (projection) {
    case kCCProjection2D: {
        const float s = effectiveContentScaleFactor();
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, size.width, 0, size.height, -1024.0f * s, 1024.0f * s);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        break;
    }
    case kCCProjection3D:
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        setPerspective(60, size.width / size.height, 0.5f, 1500.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The eye sits over the centre and looks straight at the z = 0 plane with y up. Clipping
        // distances count from the eye, so getZEye() has to lie between 0.5 and 1500 for that
        // plane to show.
        setLookAt(size.width / 2, size.height / 2, getZEye(), size.width / 2, size.height / 2, 0, 0.0f, 1.0f, 0.0f);
        break;
    case kCCProjectionCustom:
        set = projectionDelegate_ != nullptr;
        if (set) projectionDelegate_->updateProjection();
        break;
    default: set = false; break;
    }
    // A view drawing straight into the landscape window turns what was set
    // (a custom projection is the delegate's, set afresh by it each time).
    if (set && openGLView_) openGLView_->turnProjectionIntoWindow();
    projection_ = projection;
}

void CCDirectorIOS::reshapeProjection(CGSize) {
    if (!openGLView_) return;
    winSizeInPoints_ = openGLView_->bounds().size;
    winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * ccContentScaleFactor,
                                  winSizeInPoints_.height * ccContentScaleFactor);
    setProjection(projection_);
}

// --- orientation -----------------------------------------------------------------------------

void CCDirectorIOS::setDeviceOrientation(ccOrientation orientation) {
    if (deviceOrientation_ == orientation) return;
    // No projection is set again here: applyOrientation() and the size and conversion methods read
    // the new value directly.
    deviceOrientation_ = orientation;
    switch (orientation) {
    case kCCOrientationPortrait:
    case kCCOrientationPortraitUpsideDown:
    case kCCOrientationLandscapeLeft:
    case kCCOrientationLandscapeRight:
        UIApplication::sharedApplication()->setStatusBarOrientation(orientation, false);
        break;
    default:
        NSLog("Director: Unknown device orientation");
        break;
    }
}

// The pivot is the centre of the portrait pixels; in landscape the last translation swaps the
// halves because the content's centre is at (h, w). With 320x480, w is 160 and h 240: in landscape
// left the content's origin moves to (-240, -160), turns to (-160, 240) and ends at (0, 480), the
// top left corner in portrait. Portrait and unknown values leave the matrix alone.
void CCDirectorIOS::applyOrientation() {
    const float w = winSizeInPixels_.width / 2;
    const float h = winSizeInPixels_.height / 2;
    switch (deviceOrientation_) {
    case kCCOrientationPortrait: break;
    case kCCOrientationPortraitUpsideDown:
        glTranslatef(w, h, 0);
        glRotatef(180, 0, 0, 1);
        glTranslatef(-w, -h, 0);
        break;
    case kCCOrientationLandscapeLeft:
        glTranslatef(w, h, 0);
        glRotatef(-90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    case kCCOrientationLandscapeRight:
        glTranslatef(w, h, 0);
        glRotatef(90, 0, 0, 1);
        glTranslatef(-h, -w, 0);
        break;
    default: break;
    }
}

CGSize CCDirectorIOS::winSize() const {
    CGSize s = winSizeInPoints_;
    if (deviceOrientation_ == kCCOrientationLandscapeLeft || deviceOrientation_ == kCCOrientationLandscapeRight)
        return CGSizeMake(s.height, s.width);
    return s;
}

CGSize CCDirectorIOS::winSizeInPixels() const {
    // Starts from points, not from winSizeInPixels_, which carries only the ordinary scale.
    CGSize s = winSize();
    return CGSizeMake(s.width * effectiveContentScaleFactor(), s.height * effectiveContentScaleFactor());
}

// Maps portrait view points, y down, to points of the turned scene, y up. With a 320x480 view,
// (10, 20) becomes (10, 460) in portrait, (20, 10) in landscape left and (460, 310) in landscape
// right. An unknown orientation gives (0, 0).
CGPoint CCDirectorIOS::convertToGL(CGPoint ui) const {
    const float W = winSizeInPoints_.width, H = winSizeInPoints_.height;
    switch (deviceOrientation_) {
    case kCCOrientationPortrait: return CGPointMake(ui.x, H - ui.y);
    case kCCOrientationPortraitUpsideDown: return CGPointMake(W - ui.x, ui.y);
    case kCCOrientationLandscapeLeft: return CGPointMake(ui.y, ui.x);
    case kCCOrientationLandscapeRight: return CGPointMake(H - ui.y, W - ui.x);
    default: return CGPointZero;
    }
}

// Undoes convertToGL(), except that the two portrait cases cut the mirrored coordinate to a whole
// number: y 10.5 in a 480 high view gives 469, not 469.5.
CGPoint CCDirectorIOS::convertToUI(CGPoint gl) const {
    const float W = winSizeInPoints_.width, H = winSizeInPoints_.height;
    switch (deviceOrientation_) {
    case kCCOrientationPortrait: return CGPointMake(gl.x, static_cast<float>(static_cast<int>(H - gl.y)));
    case kCCOrientationPortraitUpsideDown: return CGPointMake(static_cast<float>(static_cast<int>(W - gl.x)), gl.y);
    case kCCOrientationLandscapeLeft: return CGPointMake(gl.y, gl.x);
    case kCCOrientationLandscapeRight: return CGPointMake(W - gl.y, H - gl.x);
    default: return CGPointZero;
    }
}

// --- view and content scale ----------------------------------------------------------------

void CCDirectorIOS::setOpenGLView(EAGLView* view) {
    NSAssert(view != nullptr, "OpenGLView must be non-nil");
    if (view == openGLView_.get()) return;
    CCDirector::setOpenGLView(view);
    winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * ccContentScaleFactor,
                                  winSizeInPoints_.height * ccContentScaleFactor);
    // A factor of 1.0 is not sent to the new view, which therefore has to start at that scale.
    if (ccContentScaleFactor != 1.0f) updateContentScaleFactor();
    CCTouchDispatcher* touches = CCTouchDispatcher::sharedDispatcher();
    view->setTouchDelegate(touches);
    touches->setDispatchEvents(true);
}

float CCDirectorIOS::contentScaleFactor() const { return ccContentScaleFactor; }

void CCDirectorIOS::setContentScaleFactor(float scale) {
    if (scale == ccContentScaleFactor) return;
    ccContentScaleFactor = scale;
    winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * scale, winSizeInPoints_.height * scale);
    if (openGLView_) updateContentScaleFactor();
    setProjection(projection_);
}

void CCDirectorIOS::updateContentScaleFactor() {
    static const SEL setScale = sel("setContentScaleFactor:");
    if (openGLView_ && openGLView_->respondsToSelector(setScale))
        openGLView_->performSelector(setScale, NSArg(static_cast<double>(ccContentScaleFactor)));
}

// Asking for the scale already set succeeds even without a view. A change needs a view that takes
// a scale and a screen whose own scale is not 1.0, for switching off as well as on.
bool CCDirectorIOS::enableRetinaDisplay(bool enabled) {
    if (enabled && ccContentScaleFactor == 2.0f) return true;
    if (!enabled && ccContentScaleFactor == 1.0f) return true;
    static const SEL setScale = sel("setContentScaleFactor:");
    if (!openGLView_ || !openGLView_->respondsToSelector(setScale)) return false;
    if (UIScreen::mainScreen()->scale() == 1.0f) return false;
    setContentScaleFactor(enabled ? 2.0f : 1.0f);
    return true;
}

// --- scene stack ------------------------------------------------------------------------------

void CCDirectorIOS::end() {
    CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
    CCDirector::end();
}
