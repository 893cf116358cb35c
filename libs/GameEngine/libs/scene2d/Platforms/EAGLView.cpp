#include "EAGLView.h"

#include "CCConfiguration.h"
#include "Foundation/NSRunLoop.h"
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
    EAGLViewLayoutHooks hooks = layoutHooks();
    if (hooks.reshapeProjection) hooks.reshapeProjection(size_);
    if (hooks.drawScene) NSRunLoop::mainRunLoop()->performAndWait(hooks.drawScene);
}

void EAGLView::swapBuffers() {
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
