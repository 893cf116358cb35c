/*
 * Lets drawing land in a texture instead of the current framebuffer. grab() attaches the texture,
 * after which beforeRender() binds and clears the private framebuffer and the matching
 * afterRender() goes back to the one saved. The saved binding is a single member, so these pairs
 * cannot nest on one grabber.
 */
#include "CCGrabber.h"

#include "CCTexture2D.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "GL/GLES.h"

NS_IMPLEMENT_CLASS(CCGrabber, NSObject)

bool ccFramebufferObjectsAvailable() {
    // The entry points are tested as pointers, so a single null one counts as having no
    // framebuffer objects.
    return glGenFramebuffersOES && glBindFramebufferOES && glDeleteFramebuffersOES && glFramebufferTexture2DOES &&
           glCheckFramebufferStatusOES;
}

GLint ccCurrentFramebuffer() {
    GLint bound = 0;
    if (ccFramebufferObjectsAvailable()) glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    return bound;
}

bool CCGrabber::init() {
    if (!NSObject::init()) return false;
    if (ccFramebufferObjectsAvailable()) glGenFramebuffersOES(1, &fbo_);
    if (fbo_ == 0) NSLog("scene2d: CCGrabber: no framebuffer object; the grid draws its node plainly");
    // Succeeds even without a framebuffer: grab(), beforeRender() and afterRender() do nothing
    // while fbo_ is 0.
    return true;
}

CCGrabber::~CCGrabber() {
    if (fbo_ && glDeleteFramebuffersOES) glDeleteFramebuffersOES(1, &fbo_);
}

void CCGrabber::grab(CCTexture2D* texture) {
    if (!fbo_) return;
    oldFBO_ = ccCurrentFramebuffer();
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(), 0);
    const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    // Bound back before the status is judged, so a raise does not leave drawing redirected.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        NSException::raise("Frame Grabber", "Could not attach texture to framebuffer");
}

void CCGrabber::beforeRender(CCTexture2D*) {
    if (!fbo_) return;
    oldFBO_ = ccCurrentFramebuffer();
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    // The clear colour of the frame is kept: only the grid's own texture is
    // cleared to transparent.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

void CCGrabber::afterRender(CCTexture2D*) {
    if (!fbo_) return;
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
}
