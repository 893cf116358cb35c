#include "ES1Renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"
#include "QuartzCore/CAEAGLLayer.h"

NS_IMPLEMENT_CLASS(ES1Renderer, NSObject)

namespace {
void checkGLError(const char* where) {
    GLenum error = glGetError();
    if (error) std::printf("OpenGL error 0x%04X in %s\n", error, where);
}
}  // namespace

bool ES1Renderer::initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, EAGLSharegroup* sharegroup,
                                      bool multiSampling, unsigned numberOfSamples) {
    EAGLContext* context = NSMake<EAGLContext>([&](EAGLContext* c) {
        return sharegroup ? c->initWithAPI(kEAGLRenderingAPIOpenGLES1, sharegroup)
                          : c->initWithAPI(kEAGLRenderingAPIOpenGLES1);
    });
    context_ = Ref<EAGLContext>::adopt(context);
    if (!context_ || !EAGLContext::setCurrentContext(context_)) return false;

    glGenFramebuffersOES(1, &defaultFramebuffer_);
    NSAssert(defaultFramebuffer_, "Can't create default frame buffer");
    glGenRenderbuffersOES(1, &colorRenderbuffer_);
    NSAssert(colorRenderbuffer_, "Can't create default render buffer");
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 colorRenderbuffer_);

    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    // Without the multisample extension there is no maximum to read nor
    // storage to allocate: draw without multisampling.
    multiSampling_ = multiSampling && GLHasExtension("GL_APPLE_framebuffer_multisample");
    if (multiSampling_) {
        GLint maxSamplesAllowed = 0;
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamplesAllowed);
        samplesToUse_ = std::min(static_cast<unsigned>(std::max(maxSamplesAllowed, 0)), numberOfSamples);
        glGenFramebuffersOES(1, &msaaFramebuffer_);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
    }
    checkGLError(__func__);
    return true;
}

ES1Renderer::~ES1Renderer() {
    if (!context_) return;
    // Framebuffer names belong to one context: delete them in ours.
    Ref<EAGLContext> previous = EAGLContext::currentContext();
    EAGLContext::setCurrentContext(context_);
    if (defaultFramebuffer_) {
        glDeleteFramebuffersOES(1, &defaultFramebuffer_);
        defaultFramebuffer_ = 0;
    }
    if (colorRenderbuffer_) {
        glDeleteRenderbuffersOES(1, &colorRenderbuffer_);
        colorRenderbuffer_ = 0;
    }
    if (depthBuffer_) {
        glDeleteRenderbuffersOES(1, &depthBuffer_);
        depthBuffer_ = 0;
    }
    if (msaaColorbuffer_) {
        glDeleteRenderbuffersOES(1, &msaaColorbuffer_);
        msaaColorbuffer_ = 0;
    }
    if (msaaFramebuffer_) {
        glDeleteFramebuffersOES(1, &msaaFramebuffer_);
        msaaFramebuffer_ = 0;
    }
    EAGLContext::setCurrentContext(previous == context_ ? nullptr : previous.get());
    context_ = nullptr;
}

bool ES1Renderer::resizeFromLayer(CAEAGLLayer* layer) {
    // The names below are this context's; another view's context may be current.
    if (!EAGLContext::setCurrentContext(context_)) return false;

    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &backingWidth_);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &backingHeight_);

    if (multiSampling_) {
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
        if (!msaaColorbuffer_) glGenRenderbuffersOES(1, &msaaColorbuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, msaaColorbuffer_);
        glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samplesToUse_, pixelFormat_, backingWidth_,
                                              backingHeight_);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                     msaaColorbuffer_);
        if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) return false;
    } else {
        // The depth buffer below belongs to the default framebuffer.
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    }

    if (depthFormat_) {
        if (!depthBuffer_) glGenRenderbuffersOES(1, &depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer_);
        if (multiSampling_)
            glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samplesToUse_, depthFormat_, backingWidth_,
                                                  backingHeight_);
        else
            glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    }

    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) return false;
    checkGLError(__func__);
    return true;
}

std::string ES1Renderer::description() const {
    return NSFormat("<%s = %08X | size = %ix%i>", className(), reinterpret_cast<uintptr_t>(this), backingWidth_,
                    backingHeight_);
}
