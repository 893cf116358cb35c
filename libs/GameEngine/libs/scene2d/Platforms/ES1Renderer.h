#pragma once
// The OpenGL ES 1.1 renderer of the GL view: owns the context, a default
// framebuffer with its colour renderbuffer, an optional depth renderbuffer,
// and, with multisampling, a multisample framebuffer and colour renderbuffer
// resolved into the default one before presenting.
//
// Multisampling needs GL_APPLE_framebuffer_multisample; without it the
// renderer runs without multisampling.
//
// Without multisampling it also keeps a texture framebuffer: its colour is a
// texture of the frame's format (with the depth buffer, if any), so a frame
// drawn there is shown by drawing the texture, without copying it.
#include <string>

#include "ESRenderer.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GL/EAGLContext.h"

class ES1Renderer : public NSObject, public ESRenderer {
    NS_CLASS(ES1Renderer, NSObject)

    bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, EAGLSharegroup* sharegroup, bool multiSampling,
                             unsigned numberOfSamples) override;
    ~ES1Renderer() override;

    bool resizeFromLayer(CAEAGLLayer* layer) override;

    EAGLContext* context() const override { return context_; }
    CGSize backingSize() const override {
        return CGSizeMake(static_cast<float>(backingWidth_), static_cast<float>(backingHeight_));
    }
    GLuint colorRenderBuffer() const override { return colorRenderbuffer_; }
    GLuint defaultFrameBuffer() const override { return defaultFramebuffer_; }
    GLuint msaaFrameBuffer() const override { return msaaFramebuffer_; }
    GLuint msaaColorBuffer() const override { return msaaColorbuffer_; }
    GLuint depthBuffer() const { return depthBuffer_; }
    // 0 when the driver cannot draw into a texture of the frame's format.
    GLuint textureFrameBuffer() const { return textureFramebuffer_; }
    // The texture holds the frame in its lower left corner.
    GLuint frameTexture() const { return frameTexture_; }
    CGSize frameTextureSize() const {
        return CGSizeMake(static_cast<float>(frameTextureWidth_), static_cast<float>(frameTextureHeight_));
    }
    bool multiSampling() const { return multiSampling_; }
    unsigned samplesToUse() const { return samplesToUse_; }

    std::string description() const override;

private:
    bool resizeFrameTexture();
    void deleteFrameTexture();

    GLint backingWidth_ = 0;
    GLint backingHeight_ = 0;
    unsigned samplesToUse_ = 0;
    bool multiSampling_ = false;
    GLuint depthFormat_ = 0;
    GLuint pixelFormat_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColorbuffer_ = 0;
    GLuint textureFramebuffer_ = 0;
    GLuint frameTexture_ = 0;
    GLint frameTextureWidth_ = 0;
    GLint frameTextureHeight_ = 0;
    Ref<EAGLContext> context_;
};
