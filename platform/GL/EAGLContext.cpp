/*
 * Keeps one current ES 1.1 context per thread and hands its finished frames to GLDisplay.
 * Initialisation obtains the SDL context, and sometimes a hidden window, from GLDisplay;
 * setCurrentContext binds it to a surface and records it in a per-thread pointer. Allocating
 * storage and presenting compare that pointer with this, so they fail until the context is current
 * on the calling thread.
 */
#include "GL/EAGLContext.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "GL/GLDisplay.h"

NS_IMPLEMENT_CLASS(EAGLSharegroup, NSObject)
NS_IMPLEMENT_CLASS(EAGLContext, NSObject)

EAGLSharegroup* EAGLSharegroup::sharedGroup() {
    static EAGLSharegroup* group = new EAGLSharegroup();
    return group;
}

namespace {
// Holds a retained reference taken by setCurrentContext, so a context outlives its creator's
// release while it is current.
thread_local EAGLContext* t_current = nullptr;
}  // namespace

bool EAGLContext::initWithAPI(EAGLRenderingAPI api) { return initWithAPI(api, nullptr); }

bool EAGLContext::initWithAPI(EAGLRenderingAPI api, EAGLSharegroup* sharegroup) {
    if (api != kEAGLRenderingAPIOpenGLES1) return false;
    api_ = api;
    // Read before the closure runs: inside it the thread is the main one even when the caller's is
    // not.
    bool offMain = !NSThread::isMainThread();
    auto create = [&] {
        GLDisplay& display = GLDisplay::shared();
        context_ = display.createContext();
        // Without a surface of its own, a context can be made current on the main thread only. If
        // the surface fails, the context is destroyed too, so initialisation succeeds completely
        // or leaves both null.
        if (context_ && (sharegroup || offMain)) {
            surface_ = display.createSurface();
            if (!surface_) {
                display.destroyContext(context_);
                context_ = nullptr;
            }
        }
    };
    if (offMain) NSRunLoop::mainRunLoop()->performAndWait(create);
    else create();
    return context_ != nullptr;
}

EAGLContext::~EAGLContext() {
    if (t_current == this) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        t_current = nullptr;
    }
    // After a failed initialisation this is null, which destroyContext ignores.
    GLDisplay::shared().destroyContext(context_);
    if (surface_) SDL_DestroyWindow(surface_);
}

bool EAGLContext::makeCurrentOnThisThread() {
    if (!context_) return false;
    SDL_Window* surface = NSThread::isMainThread() ? GLDisplay::shared().window() : surface_;
    if (!surface) return false;
    return SDL_GL_MakeCurrent(surface, context_) == 0;
}

bool EAGLContext::setCurrentContext(EAGLContext* context) {
    if (context == t_current) {
        // SDL may have been switched behind our back (the display presents in
        // its own context and switches back; anything else is a fault).
        return !context || SDL_GL_GetCurrentContext() == context->context_ || context->makeCurrentOnThisThread();
    }
    if (context) {
        if (!context->makeCurrentOnThisThread()) return false;
    } else {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        // A loader thread that lets go of its context may end next: free what
        // SDL keeps for it.
        if (!NSThread::isMainThread()) SDL_TLSCleanup();
    }
    // The new context is retained and recorded before the old is released. Should that release
    // destroy the old one, its destructor no longer finds itself in t_current and leaves the new
    // binding alone.
    EAGLContext* old = t_current;
    t_current = NSRetain(context);
    NSRelease(old);
    return true;
}

EAGLContext* EAGLContext::currentContext() { return t_current; }

bool EAGLContext::renderbufferStorage(GLenum target, const EAGLDrawable* drawable) {
    if (!drawable || t_current != this || target != GL_RENDERBUFFER_OES) return false;
    GLenum format =
        drawable->drawableProperties().colorFormat == kEAGLColorFormatRGB565 ? GL_RGB565_OES : GL_RGBA8_OES;
    glRenderbufferStorageOES(target, format, drawable->drawablePixelWidth(), drawable->drawablePixelHeight());
    return true;
}

bool EAGLContext::presentRenderbuffer(GLenum target) {
    if (t_current != this || target != GL_RENDERBUFFER_OES) return false;
    GLint rb = 0, w = 0, h = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &rb);
    // Zero means no renderbuffer is bound, so there is nothing to measure or show.
    if (rb == 0) return false;
    glGetRenderbufferParameterivOES(target, GL_RENDERBUFFER_WIDTH_OES, &w);
    glGetRenderbufferParameterivOES(target, GL_RENDERBUFFER_HEIGHT_OES, &h);
    return GLDisplay::shared().present(static_cast<GLuint>(rb), w, h);
}

bool EAGLContext::canDrawIntoWindow(const EAGLDrawable* drawable) const {
    if (!drawable || !context_ || surface_ || !NSThread::isMainThread()) return false;
    const EAGLDrawableProperties properties = drawable->drawableProperties();
    // A retained backing keeps its pixels across presents; the window's swap does not.
    if (properties.retainedBacking) return false;
    const bool rgb565 = properties.colorFormat == kEAGLColorFormatRGB565;
    // The window shows the portrait frame turned, so a 320 x 480 drawable needs a 480 x 320
    // window. Red, green and blue depths must match too: 5, 6, 5 for RGB565, otherwise 8 each; the
    // alpha depth is passed but not compared.
    return GLDisplay::shared().showsFrameDirectly(drawable->drawablePixelWidth(), drawable->drawablePixelHeight(),
                                                  rgb565 ? 5 : 8, rgb565 ? 6 : 8, rgb565 ? 5 : 8, rgb565 ? 0 : 8);
}

bool EAGLContext::presentWindow() {
    if (t_current != this) return false;
    return GLDisplay::shared().presentWindow();
}

bool EAGLContext::canPresentTexture() const { return context_ && NSThread::isMainThread(); }

bool EAGLContext::presentTextures(const GLDisplayTexture* textures, size_t count) {
    if (t_current != this) return false;
    return GLDisplay::shared().presentTextures(textures, count);
}
