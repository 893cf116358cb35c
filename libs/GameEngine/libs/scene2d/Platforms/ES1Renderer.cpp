/*
 * Makes an OpenGL ES 1 context and the framebuffers a view draws into, fits them to the view's
 * layer and deletes them again. initWithDepthFormat comes first and creates the context and the
 * basic names; resizeFromLayer then gives them storage and has to run again whenever the layer's
 * size changes. Without multisampling the default and the texture framebuffer share one depth
 * buffer; with it, the depth buffer belongs to the multisample framebuffer and no frame texture is
 * made.
 */
#include "ES1Renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"
#include "GL/GLDisplay.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(ES1Renderer, NSObject)

namespace {
void checkGLError(const char* where) {
    GLenum error = glGetError();
    // glGetError hands out one recorded error and clears it, so a single line is printed per call
    // even when several calls before it failed. The code is in hex, as in the GL headers:
    // GL_INVALID_OPERATION prints as 0x0502.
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
    // Every GL call below acts on the current context, so nothing may be generated before this
    // succeeds.
    if (!context_ || !EAGLContext::setCurrentContext(context_)) return false;

    glGenFramebuffersOES(1, &defaultFramebuffer_);
    NSAssert(defaultFramebuffer_, "Can't create default frame buffer");
    glGenRenderbuffersOES(1, &colorRenderbuffer_);
    NSAssert(colorRenderbuffer_, "Can't create default render buffer");
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    // The attachment is by name and outlasts later storage calls. The renderbuffer has no storage
    // yet, so completeness is checked only in resizeFromLayer.
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                 colorRenderbuffer_);

    // Both formats are kept for resizeFromLayer, which allocates the storage; a depth format of 0
    // means no depth buffer.
    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    // Without the multisample extension there is no maximum to read nor
    // storage to allocate: draw without multisampling.
    multiSampling_ = multiSampling && GLHasExtension("GL_APPLE_framebuffer_multisample");
    if (multiSampling_) {
        GLint maxSamplesAllowed = 0;
        glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamplesAllowed);
        // Takes the smaller of the driver's maximum and the request: 8 asked with 4 allowed gives
        // 4. A negative maximum is raised to 0 first, since the cast to unsigned would turn it
        // into a huge number.
        samplesToUse_ = std::min(static_cast<unsigned>(std::max(maxSamplesAllowed, 0)), numberOfSamples);
        glGenFramebuffersOES(1, &msaaFramebuffer_);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
    }
    checkGLError(__func__);
    return true;
}

ES1Renderer::~ES1Renderer() {
    // Without a context no GL name was ever generated, so there is nothing to delete.
    if (!context_) return;
    // Framebuffer names belong to one context: delete them in ours.
    Ref<EAGLContext> previous = EAGLContext::currentContext();
    // The Ref above keeps the previous context alive while ours is current.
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
    // Has to run while our context is still current, for it deletes GL names too.
    deleteFrameTexture();
    // If ours was the current context, none is current afterwards, rather than one that is about
    // to be released.
    EAGLContext::setCurrentContext(previous == context_ ? nullptr : previous.get());
    context_ = nullptr;
}

// Returns false when the context can't be made current or a framebuffer checked here is
// incomplete. Failing to make the frame texture is not an error.
bool ES1Renderer::resizeFromLayer(CAEAGLLayer* layer) {
    // The names below are this context's; another view's context may be current.
    if (!EAGLContext::setCurrentContext(context_)) return false;

    // The storage call and the two size queries act on the bound renderbuffer. The layer decides
    // the size, and the width and height read back here size all the other buffers.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    context_->renderbufferStorage(GL_RENDERBUFFER_OES, layer);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &backingWidth_);
    glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &backingHeight_);

    if (multiSampling_) {
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, msaaFramebuffer_);
        // The name is made once and kept; each resize only gives it new storage.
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

    // Attaches to whichever framebuffer the branch above left bound. Its size and sample count
    // must match the colour buffer's, or that framebuffer is incomplete.
    if (depthFormat_) {
        if (!depthBuffer_) glGenRenderbuffersOES(1, &depthBuffer_);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, depthBuffer_);
        if (multiSampling_)
            glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samplesToUse_, depthFormat_, backingWidth_,
                                                  backingHeight_);
        else
            glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depthBuffer_);
        // Presenting takes the renderbuffer that is bound, so the depth buffer must not stay
        // bound.
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderbuffer_);
    }

    // Runs after the depth step because the texture framebuffer attaches the same depth buffer. On
    // failure the names go back to 0, which makes EAGLView::layoutSubviews pass over the texture
    // path.
    if (!multiSampling_ && !resizeFrameTexture()) deleteFrameTexture();

    // resizeFrameTexture leaves its own framebuffer bound, and the check below must look at the
    // default one.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, defaultFramebuffer_);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) return false;
    checkGLError(__func__);
    return true;
}

// Makes or resizes the texture a frame can be drawn into, and returns whether its framebuffer is
// complete. A false result may leave names behind; the caller then clears them with
// deleteFrameTexture.
bool ES1Renderer::resizeFrameTexture() {
    if (backingWidth_ <= 0 || backingHeight_ <= 0) return false;
    const bool npot = GLHasExtension("GL_OES_texture_npot") || GLHasExtension("GL_ARB_texture_non_power_of_two");
    // Without support for other sizes each side is rounded up to a power of two: 320 x 480 becomes
    // 512 x 512. The frame then fills only part of the texture, so the texture's size is recorded
    // apart from the backing size.
    auto size = [npot](GLint v) { return npot ? v : static_cast<GLint>(nextPowerOfTwo(static_cast<unsigned>(v))); };
    const GLint tw = size(backingWidth_), th = size(backingHeight_);
    // The engine keeps track of its bound texture: leave it as it was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (!frameTexture_) glGenTextures(1, &frameTexture_);
    glBindTexture(GL_TEXTURE_2D, frameTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is ever given, and GL's default minifying filter needs mipmaps; with it the
    // texture would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The texture has the colour renderbuffer's bits, so frames come out the same.
    if (pixelFormat_ == GL_RGB565_OES)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    frameTextureWidth_ = tw;
    frameTextureHeight_ = th;
    if (!textureFramebuffer_) glGenFramebuffersOES(1, &textureFramebuffer_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, textureFramebuffer_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, frameTexture_, 0);
    if (depthBuffer_)
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depthBuffer_);
    const bool complete = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    // Start from black, as a new renderbuffer does.
    if (complete) {
        // The clear colour is context state that drawing code may have set, so it is read first
        // and put back after the clear.
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
    }
    return complete;
}

void ES1Renderer::deleteFrameTexture() {
    if (textureFramebuffer_) {
        glDeleteFramebuffersOES(1, &textureFramebuffer_);
        textureFramebuffer_ = 0;
    }
    if (frameTexture_) {
        // Must come before the deletion: once deleted, the name can be given to another texture.
        GLDisplay::shared().forgetTexture(frameTexture_);
        glDeleteTextures(1, &frameTexture_);
        frameTexture_ = 0;
    }
    // With the names and sizes at zero this can be called again harmlessly, and the next resize
    // generates new names.
    frameTextureWidth_ = frameTextureHeight_ = 0;
}

std::string ES1Renderer::description() const {
    // The size is the backing size in pixels, as last read back by resizeFromLayer.
    return NSFormat("<%s = %08X | size = %ix%i>", className(), reinterpret_cast<uintptr_t>(this), backingWidth_,
                    backingHeight_);
}
