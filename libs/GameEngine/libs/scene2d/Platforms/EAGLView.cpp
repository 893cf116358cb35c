#include "EAGLView.h"

#include <algorithm>
#include <cmath>


#include "CCConfiguration.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIViewCompositor.h"
#include "ccPlatformDevice.h"

NS_IMPLEMENT_CLASS(EAGLView, UIView,
    cls.method("swapBuffers", &EAGLView::swapBuffers);
)

namespace {
EAGLViewLayoutHooks& layoutHooks() {
    static EAGLViewLayoutHooks hooks;
    return hooks;
}
}  // namespace

void EAGLView::setLayoutHooks(EAGLViewLayoutHooks hooks) { layoutHooks() = std::move(hooks); }

EAGLView* EAGLView::viewWithFrame(CGRect frame) {
    return NSMakeAutoreleased<EAGLView>([&](EAGLView* v) { return v->initWithFrame(frame); });
}

EAGLView* EAGLView::viewWithFrame(CGRect frame, const std::string& format) {
    return NSMakeAutoreleased<EAGLView>([&](EAGLView* v) { return v->initWithFrame(frame, format); });
}

EAGLView* EAGLView::viewWithFrame(CGRect frame, const std::string& format, GLuint depth) {
    return NSMakeAutoreleased<EAGLView>(
        [&](EAGLView* v) { return v->initWithFrame(frame, format, depth, false, nullptr, false, 0); });
}

EAGLView* EAGLView::viewWithFrame(CGRect frame, const std::string& format, GLuint depth, bool retained,
                                  EAGLSharegroup* sharegroup, bool multisampling, unsigned samples) {
    return NSMakeAutoreleased<EAGLView>([&](EAGLView* v) {
        return v->initWithFrame(frame, format, depth, retained, sharegroup, multisampling, samples);
    });
}

bool EAGLView::initWithFrame(CGRect frame) {
    return initWithFrame(frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

bool EAGLView::initWithFrame(CGRect frame, const std::string& format) {
    return initWithFrame(frame, format, 0, false, nullptr, false, 0);
}

bool EAGLView::initWithFrame(CGRect frame, const std::string& format, GLuint depth, bool retained,
                             EAGLSharegroup* sharegroup, bool multisampling, unsigned samples) {
    if (!UIView::initWithFrame(frame)) return false;
    ccInstallPlatformDevice();
    // A GL layer starts at one pixel per point; the director asks for more.
    UIView::setContentScaleFactor(1.0f);
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    return setupSurfaceWithSharegroup(sharegroup);
}

NSClass* EAGLView::layerClass() const { return CAEAGLLayer::staticClass(); }

GLenum EAGLView::convertPixelFormat(const std::string& pixelFormat) const {
    return pixelFormat == "EAGLColorFormat565" ? GL_RGB565_OES : GL_RGBA8_OES;
}

bool EAGLView::setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup) {
    CAEAGLLayer* layer = eaglLayer();
    layer->setOpaque(true);
    layer->setDrawableProperties({preserveBackbuffer_, pixelformat_});

    renderer_ = Ref<ES1Renderer>::adopt(NSMake<ES1Renderer>([&](ES1Renderer* r) {
        return r->initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), sharegroup, multiSampling_,
                                      requestedSamples_);
    }));
    if (!renderer_) return false;
    // The renderer draws without multisampling when the driver has none;
    // presenting must not resolve what was never made.
    multiSampling_ = multiSampling_ && renderer_->multiSampling();

    context_ = renderer_->context();
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer);

    discardFramebufferSupported_ = CCConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    return true;
}

void EAGLView::layoutSubviews() {
    renderer_->resizeFromLayer(eaglLayer());
    size_ = renderer_->backingSize();
    // The renderer's framebuffers stay as they are (code may still bind them);
    // frames go to the window's own when it has their pixels.
    drawsIntoWindow_ = !multiSampling_ && depthFormat_ == 0 && !preserveBackbuffer_ &&
                       EAGLContext::currentContext() == context_ && context_->canDrawIntoWindow(eaglLayer());
    drawsIntoTexture_ = !drawsIntoWindow_ && !multiSampling_ && renderer_->textureFrameBuffer() != 0 &&
                        EAGLContext::currentContext() == context_ && context_->canPresentTexture();
    if (drawsIntoWindow_) glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    if (drawsIntoTexture_) glBindFramebufferOES(GL_FRAMEBUFFER_OES, renderer_->textureFrameBuffer());
    EAGLViewLayoutHooks hooks = layoutHooks();
    if (hooks.reshapeProjection) hooks.reshapeProjection(size_);
    if (hooks.drawScene) NSRunLoop::mainRunLoop()->performAndWait(hooks.drawScene);
}

void EAGLView::turnProjectionIntoWindow() const {
    if (!drawsIntoWindow_) return;
    // Portrait pixel (x, y) of a frame H pixels high shows at landscape window
    // pixel (H - y, x): the viewport moves so, and the projection's clip
    // coordinates (X, Y) become (-Y, X).
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint frameHeight = static_cast<GLint>(size_.height);
    glViewport(frameHeight - viewport[1] - viewport[3], viewport[0], viewport[3], viewport[2]);
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // The rasteriser's rule for an edge through a pixel centre is not the
    // same a quarter turn round: a shift along the window's x by about one
    // of its sub-pixel steps (1/256 pixel) makes those pixels fall as they
    // did in the portrait frame. Three quarters of a step rounds to one step
    // whatever the float error.
    const GLfloat tieShift = (3.0f / 1024) * 2.0f / static_cast<GLfloat>(viewport[3]);
    const GLfloat quarterTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, tieShift, 0, 0, 1};
    glLoadMatrixf(quarterTurn);
    glMultMatrixf(projection);
    glMatrixMode(static_cast<GLenum>(mode));
}

namespace {
// Tasks waiting for the next frame to be presented (main thread only).
std::vector<std::function<void()>>& afterPresentTasks() {
    static std::vector<std::function<void()>> tasks;
    return tasks;
}
}  // namespace

void EAGLView::afterNextPresent(std::function<void()> task) { afterPresentTasks().push_back(std::move(task)); }


bool EAGLView::sceneShowsOnlyIn(GLint box[4]) {
    const CGRect whole = bounds();
    const CGRect shows = UIViewCompositor::shared().prepareFrame(this, true);
    box[0] = box[1] = box[2] = box[3] = 0;
    if (!(shows.size.width > 0 && shows.size.height > 0)) return true;
    // A frame drawn straight into the window is turned into it: only a whole cover counts there.
    if (drawsIntoWindow_ || !(whole.size.width > 0 && whole.size.height > 0)) return false;
    if (shows.size.width >= whole.size.width && shows.size.height >= whole.size.height) return false;
    // Whole pixels round it, one more on each side for the edges' filtered samples.
    const float sx = size_.width / whole.size.width, sy = size_.height / whole.size.height;
    const int w = static_cast<int>(size_.width), h = static_cast<int>(size_.height);
    const int x0 = std::max(0, static_cast<int>(std::floor((shows.origin.x - whole.origin.x) * sx)) - 1);
    const int x1 = std::min(w, static_cast<int>(std::ceil((CGRectGetMaxX(shows) - whole.origin.x) * sx)) + 1);
    const int top = std::max(0, static_cast<int>(std::floor((shows.origin.y - whole.origin.y) * sy)) - 1);
    const int bottom = std::min(h, static_cast<int>(std::ceil((CGRectGetMaxY(shows) - whole.origin.y) * sy)) + 1);
    box[0] = x0;
    box[1] = h - bottom;
    box[2] = std::max(0, x1 - x0);
    box[3] = std::max(0, bottom - top);
    return true;
}

void EAGLView::swapBuffers() {
    // Whichever way the frame is presented below, what waited for it is
    // handed to the run loop afterwards, so that it never delays the swap.
    struct AfterPresent {
        ~AfterPresent() {
            if (afterPresentTasks().empty()) return;
            for (auto& task : afterPresentTasks()) NSRunLoop::mainRunLoop()->perform(std::move(task));
            afterPresentTasks().clear();
        }
    } afterPresent;
    // The views above this one (alerts, the social client's screens) go over the finished scene.
    UIViewCompositor::shared().compositeOver(this, static_cast<int>(size_.width), static_cast<int>(size_.height),
                                             [this] { turnProjectionIntoWindow(); });
    if (drawsIntoWindow_ || drawsIntoTexture_) {
        // Code that drew into the renderer's framebuffer instead is shown the usual way.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        if (drawsIntoWindow_ && bound == 0) {
            context_->presentWindow();
            return;
        }
        if (drawsIntoTexture_ && static_cast<GLuint>(bound) == renderer_->textureFrameBuffer()) {
            if (discardFramebufferSupported_ && depthFormat_) {
                const GLenum attachments[] = {GL_DEPTH_ATTACHMENT_OES};
                glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, 1, attachments);
            }
            const CGSize textureSize = renderer_->frameTextureSize();
            GLDisplayTexture frame;
            frame.texture = renderer_->frameTexture();
            frame.width = static_cast<int>(size_.width);
            frame.height = static_cast<int>(size_.height);
            frame.textureWidth = static_cast<int>(textureSize.width);
            frame.textureHeight = static_cast<int>(textureSize.height);
            context_->presentTextures(&frame, 1);
            return;
        }
    }
    if (multiSampling_) {
        glBindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, renderer_->msaaFrameBuffer());
        glBindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, renderer_->defaultFrameBuffer());
        glResolveMultisampleFramebufferAPPLE();
    }
    if (discardFramebufferSupported_) {
        if (multiSampling_) {
            if (depthFormat_) {
                const GLenum attachments[] = {GL_COLOR_ATTACHMENT0_OES, GL_DEPTH_ATTACHMENT_OES};
                glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 2, attachments);
            } else {
                const GLenum attachments[] = {GL_COLOR_ATTACHMENT0_OES};
                glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, 1, attachments);
            }
            glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderer_->colorRenderBuffer());
        } else if (depthFormat_) {
            const GLenum attachments[] = {GL_DEPTH_ATTACHMENT_OES};
            glDiscardFramebufferEXT(GL_FRAMEBUFFER_OES, 1, attachments);
        }
    }
    context_->presentRenderbuffer(GL_RENDERBUFFER_OES);
    if (multiSampling_) glBindFramebufferOES(GL_FRAMEBUFFER_OES, renderer_->msaaFrameBuffer());
}

CGPoint EAGLView::convertPointFromViewToSurface(CGPoint point) const {
    CGRect b = bounds();
    return CGPointMake((point.x - b.origin.x) / b.size.width * size_.width,
                       (point.y - b.origin.y) / b.size.height * size_.height);
}

CGRect EAGLView::convertRectFromViewToSurface(CGRect rect) const {
    CGRect b = bounds();
    return CGRectMake((rect.origin.x - b.origin.x) / b.size.width * size_.width,
                      (rect.origin.y - b.origin.y) / b.size.height * size_.height,
                      rect.size.width / b.size.width * size_.width, rect.size.height / b.size.height * size_.height);
}

void EAGLView::touchesBegan(UITouchSet* touches, UIEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesBegan(touches, event);
}

void EAGLView::touchesMoved(UITouchSet* touches, UIEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesMoved(touches, event);
}

void EAGLView::touchesEnded(UITouchSet* touches, UIEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesEnded(touches, event);
}

void EAGLView::touchesCancelled(UITouchSet* touches, UIEvent* event) {
    if (touchDelegate_) touchDelegate_->touchesCancelled(touches, event);
}
