#pragma once
// An OpenGL ES rendering context.
//
// Every context is an SDL ES 1.1 context of the display (GLDisplay); all of
// them share one object namespace (textures, buffers, renderbuffers), so every
// context belongs to the one process-wide sharegroup. Creating a context does
// not make it current.
//
// On the main thread a current context draws with the display's window as its
// surface (the engine itself draws into framebuffer objects). A context made
// current on another thread (a background texture loader) needs a surface of
// its own: contexts made with a sharegroup, or created on another thread, get
// a small hidden one. Creating a context from another thread runs the creation
// on the main thread and waits, so the main run loop must be running then.
#include <SDL2/SDL.h>

#include "Foundation/NSObject.h"
#include "GL/EAGLDrawable.h"
#include "GL/GLDisplay.h"
#include "GL/GLES.h"

enum EAGLRenderingAPI { kEAGLRenderingAPIOpenGLES1 = 1, kEAGLRenderingAPIOpenGLES2 = 2 };

class EAGLSharegroup : public NSObject {
    NS_CLASS(EAGLSharegroup, NSObject)
    // The process's one sharegroup.
    static EAGLSharegroup* sharedGroup();
};

class EAGLContext : public NSObject {
    NS_CLASS(EAGLContext, NSObject)

    // Only the ES 1 API exists here; asking for another fails.
    bool initWithAPI(EAGLRenderingAPI api);
    bool initWithAPI(EAGLRenderingAPI api, EAGLSharegroup* sharegroup);
    ~EAGLContext() override;

    // Makes the context current on the calling thread (retaining it until it
    // stops being current); nullptr clears. Answers false when GL refuses.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

    EAGLRenderingAPI API() const { return api_; }
    EAGLSharegroup* sharegroup() const { return EAGLSharegroup::sharedGroup(); }

    // Allocates the storage of the renderbuffer bound to `target` in this
    // (current) context from the drawable: its pixel size and colour format
    // (GL_RGB565_OES for kEAGLColorFormatRGB565, else GL_RGBA8_OES).
    bool renderbufferStorage(GLenum target, const EAGLDrawable* drawable);
    // Shows the renderbuffer bound to `target` in this (current) context in
    // the display's window.
    bool presentRenderbuffer(GLenum target);

    // Whether this context can draw the drawable's frames straight into the
    // window's own framebuffer (0) instead of a renderbuffer: on the main
    // thread, where the window is its surface, for a drawable without
    // retained backing whose pixels the window has (GLDisplay::showsFrameDirectly).
    bool canDrawIntoWindow(const EAGLDrawable* drawable) const;
    // Shows the frame this (current) context drew into the window's own framebuffer.
    bool presentWindow();
    // Whether this context can show textures in the window (presentTextures):
    // on the main thread.
    bool canPresentTexture() const;
    // Shows the textures in the window, the first as the frame, the rest above
    // it (GLDisplay::presentTextures); this context stays current.
    bool presentTextures(const GLDisplayTexture* textures, size_t count);

    SDL_GLContext sdlContext() const { return context_; }

private:
    bool makeCurrentOnThisThread();
    SDL_GLContext context_ = nullptr;
    SDL_Window* surface_ = nullptr;  // own surface for other threads, or nullptr
    EAGLRenderingAPI api_ = kEAGLRenderingAPIOpenGLES1;
};
