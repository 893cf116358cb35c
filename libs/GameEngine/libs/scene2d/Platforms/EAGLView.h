#pragma once
// The view whose layer the engine draws into with OpenGL ES.
//
// It owns the renderer (and through it the context), gives the layer its
// colour format and retained backing, resizes the framebuffers when laid out,
// presents each finished frame (swapBuffers) and forwards its touches to the
// touch delegate.
//
// A layout tells the director through the layout hooks: the director installs
// them (reshape its projection for the new size, and draw one frame).
//
// When the window has exactly the frame's pixels (see GLDisplay), a layout
// binds the window's own framebuffer instead of the renderer's, and the
// director's projection gets a quarter turn (turnProjectionIntoWindow), so
// that the frame is drawn upright straight into the landscape window and
// presenting is the buffer swap alone. Otherwise a view without
// multisampling binds the renderer's texture framebuffer, whose colour
// texture presenting draws into the window; a multisampled one draws into the
// renderer's framebuffers, whose colour renderbuffer presenting copies.
#include <functional>
#include <string>

#include "EAGLTouchDelegate.h"
#include "ES1Renderer.h"
#include "Foundation/Ref.h"
#include "GL/EAGLDrawable.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "UIKit/UIView.h"

struct EAGLViewLayoutHooks {
    std::function<void(CGSize size)> reshapeProjection;
    // Run on the main thread; the layout waits for it.
    std::function<void()> drawScene;
};

class EAGLView : public UIView {
    NS_CLASS(EAGLView, UIView)

    // Defaults: RGB565, no depth buffer, no retained backing, no sharegroup,
    // no multisampling.
    static EAGLView* viewWithFrame(CGRect frame);
    static EAGLView* viewWithFrame(CGRect frame, const std::string& format);
    static EAGLView* viewWithFrame(CGRect frame, const std::string& format, GLuint depth);
    static EAGLView* viewWithFrame(CGRect frame, const std::string& format, GLuint depth, bool retained,
                                   EAGLSharegroup* sharegroup, bool multisampling, unsigned samples);

    bool initWithFrame(CGRect frame) override;
    bool initWithFrame(CGRect frame, const std::string& format);
    bool initWithFrame(CGRect frame, const std::string& format, GLuint depth, bool retained,
                       EAGLSharegroup* sharegroup, bool multisampling, unsigned samples);

    NSClass* layerClass() const override;
    CAEAGLLayer* eaglLayer() const { return static_cast<CAEAGLLayer*>(layer()); }

    // "EAGLColorFormat565" gives GL_RGB565_OES, anything else GL_RGBA8_OES.
    GLenum convertPixelFormat(const std::string& pixelFormat) const;
    CGPoint convertPointFromViewToSurface(CGPoint point) const;
    CGRect convertRectFromViewToSurface(CGRect rect) const;

    void swapBuffers();
    // Lays out the views over this one for the coming swap. True when views
    // with opaque contents (the social dashboard) cover all of the frame but
    // `box` (x, y, width, height in the framebuffer's pixels, y up; empty
    // when they cover it whole): the scene shows only there this frame.
    bool sceneShowsOnlyIn(GLint box[4]);
    void layoutSubviews() override;

    // Whether the last layout chose to draw straight into the window.
    bool drawsIntoWindow() const { return drawsIntoWindow_; }
    // Whether the last layout chose the renderer's texture framebuffer.
    bool drawsIntoTexture() const { return drawsIntoTexture_; }
    // After a viewport and projection for the portrait frame were set: turns
    // both a quarter turn into the landscape window when the view draws into
    // it; does nothing otherwise.
    void turnProjectionIntoWindow() const;

    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

    bool multiSampling() const { return multiSampling_; }
    // Stays off when the renderer could not multisample.
    void setMultiSampling(bool on) { multiSampling_ = on && renderer_ && renderer_->multiSampling(); }
    EAGLContext* context() const { return context_; }
    EAGLTouchDelegate* touchDelegate() const { return touchDelegate_; }
    void setTouchDelegate(EAGLTouchDelegate* delegate) { touchDelegate_ = delegate; }
    GLuint depthFormat() const { return depthFormat_; }
    const std::string& pixelFormat() const { return pixelformat_; }
    CGSize surfaceSize() const { return size_; }
    ESRenderer* renderer() const { return renderer_.get(); }
    bool discardFramebufferSupported() const { return discardFramebufferSupported_; }

    static void setLayoutHooks(EAGLViewLayoutHooks hooks);
    // Runs `task` on the main run loop once the next frame has been
    // presented (by any view): start-up work that need not hold back the
    // first frame.
    static void afterNextPresent(std::function<void()> task);

private:
    bool setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup);

    Ref<ES1Renderer> renderer_;
    EAGLContext* context_ = nullptr;
    std::string pixelformat_;
    GLuint depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    CGSize size_ = CGSizeZero;
    bool discardFramebufferSupported_ = false;
    EAGLTouchDelegate* touchDelegate_ = nullptr;
    unsigned requestedSamples_ = 0;
    bool multiSampling_ = false;
    bool drawsIntoWindow_ = false;
    bool drawsIntoTexture_ = false;
};
