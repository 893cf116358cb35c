#pragma once
// Redirects drawing into a texture through a framebuffer object of its own,
// then back to whatever framebuffer was bound before (the window's, or an
// off-screen one the view renders into).
#include <GLES/gl.h>

#include "Foundation/NSObject.h"

class CCTexture2D;

class CCGrabber : public NSObject {
    NS_CLASS(CCGrabber, NSObject)

    // Generates the framebuffer object. Without framebuffer objects (the
    // driver has none) it logs once and fbo() stays 0.
    bool init() override;
    ~CCGrabber() override;

    // Attaches the texture to the framebuffer object and binds the earlier
    // framebuffer again. Raises "Frame Grabber" / "Could not attach texture
    // to framebuffer" when the attachment is not complete.
    void grab(CCTexture2D* texture);
    // Saves the bound framebuffer, binds its own and clears it to transparent.
    void beforeRender(CCTexture2D* texture);
    // Binds the framebuffer saved by beforeRender.
    void afterRender(CCTexture2D* texture);

    GLuint fbo() const { return fbo_; }
    // Whether this grabber has a framebuffer to draw into.
    bool usable() const { return fbo_ != 0; }

private:
    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
};

// Whether the current context offers framebuffer objects.
bool ccFramebufferObjectsAvailable();
// The framebuffer bound now (0 without framebuffer objects).
GLint ccCurrentFramebuffer();
