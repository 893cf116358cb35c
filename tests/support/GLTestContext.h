#pragma once
// A current GL ES 1.1 context on an EGL pbuffer (Mesa's surfaceless
// platform) while it lives, for tests, fuzz targets and benchmarks that draw
// without a window. EGL is loaded at run time so that only they need it.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <dlfcn.h>

// A current GL ES 1.1 context on a small pbuffer while it lives. EGL is
// loaded at run time so that only the tests need it.
class GLTestContext {
public:
    // A width x height pbuffer; with rgb565 the config asks for 5-6-5 colour.
    explicit GLTestContext(int width = 64, int height = 64, bool rgb565 = false) {
        lib_ = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        auto getProc = reinterpret_cast<decltype(&eglGetProcAddress)>(dlsym(lib_, "eglGetProcAddress"));
        load(initialize_, "eglInitialize");
        load(chooseConfig_, "eglChooseConfig");
        load(bindAPI_, "eglBindAPI");
        load(createContext_, "eglCreateContext");
        load(createPbuffer_, "eglCreatePbufferSurface");
        load(makeCurrent_, "eglMakeCurrent");
        load(destroySurface_, "eglDestroySurface");
        load(destroyContext_, "eglDestroyContext");
        load(terminate_, "eglTerminate");
        if (!getProc || !initialize_ || !chooseConfig_ || !bindAPI_ || !createContext_ || !createPbuffer_ ||
            !makeCurrent_ || !destroySurface_ || !destroyContext_ || !terminate_)
            return;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProc("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return;
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !initialize_(display_, nullptr, nullptr)) return;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                           EGL_RED_SIZE,     rgb565 ? 5 : 8,   EGL_GREEN_SIZE,      rgb565 ? 6 : 8,
                                           EGL_BLUE_SIZE,    rgb565 ? 5 : 8,   EGL_DEPTH_SIZE,      16,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!chooseConfig_(display_, configAttributes, &config, 1, &count) || count < 1) return;
        bindAPI_(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        context_ = createContext_(display_, config, EGL_NO_CONTEXT, contextAttributes);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = createPbuffer_(display_, config, surfaceAttributes);
        if (context_ == EGL_NO_CONTEXT || surface_ == EGL_NO_SURFACE) return;
        ok_ = makeCurrent_(display_, surface_, surface_, context_);
        if (ok_) {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
    }

    ~GLTestContext() {
        if (display_ != EGL_NO_DISPLAY && makeCurrent_) {
            makeCurrent_(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (surface_ != EGL_NO_SURFACE) destroySurface_(display_, surface_);
            if (context_ != EGL_NO_CONTEXT) destroyContext_(display_, context_);
            // The display is not terminated: that unloads the driver, whose
            // allocations would then be reported as leaks without names.
        }
        // The library stays loaded: drivers do not expect to be unloaded.
    }

    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool ok() const { return ok_; }

private:
    template <class F>
    void load(F& fn, const char* name) {
        fn = reinterpret_cast<F>(dlsym(lib_, name));
    }

    void* lib_ = nullptr;
    bool ok_ = false;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    decltype(&eglInitialize) initialize_ = nullptr;
    decltype(&eglChooseConfig) chooseConfig_ = nullptr;
    decltype(&eglBindAPI) bindAPI_ = nullptr;
    decltype(&eglCreateContext) createContext_ = nullptr;
    decltype(&eglCreatePbufferSurface) createPbuffer_ = nullptr;
    decltype(&eglMakeCurrent) makeCurrent_ = nullptr;
    decltype(&eglDestroySurface) destroySurface_ = nullptr;
    decltype(&eglDestroyContext) destroyContext_ = nullptr;
    decltype(&eglTerminate) terminate_ = nullptr;
};

// The engine's frame state on the current context: client arrays, texturing,
// premultiplied blending, a projection of one unit per pixel over width x
// height; the clear colour is black (nothing is cleared here).
inline void glSetUpFrame2D(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, static_cast<GLfloat>(width), 0, static_cast<GLfloat>(height), -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
}
