#pragma once
// A current GL ES 1.1 context for fuzz targets that upload textures: an EGL
// pbuffer on Mesa's surfaceless platform, made once and kept for the life of
// the process (EGL is loaded at run time, as the tests do). Answers false
// when no such context can be had; targets then skip their GL part.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

namespace fuzz_gl {

inline bool ensureContext() {
    static const bool ok = [] {
        void* lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;
        auto getProc = reinterpret_cast<decltype(&eglGetProcAddress)>(dlsym(lib, "eglGetProcAddress"));
        auto initialize = reinterpret_cast<decltype(&eglInitialize)>(dlsym(lib, "eglInitialize"));
        auto chooseConfig = reinterpret_cast<decltype(&eglChooseConfig)>(dlsym(lib, "eglChooseConfig"));
        auto bindAPI = reinterpret_cast<decltype(&eglBindAPI)>(dlsym(lib, "eglBindAPI"));
        auto createContext = reinterpret_cast<decltype(&eglCreateContext)>(dlsym(lib, "eglCreateContext"));
        auto createPbuffer = reinterpret_cast<decltype(&eglCreatePbufferSurface)>(dlsym(lib, "eglCreatePbufferSurface"));
        auto makeCurrent = reinterpret_cast<decltype(&eglMakeCurrent)>(dlsym(lib, "eglMakeCurrent"));
        if (!getProc || !initialize || !chooseConfig || !bindAPI || !createContext || !createPbuffer || !makeCurrent)
            return false;
        auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProc("eglGetPlatformDisplayEXT"));
        if (!platformDisplay) return false;
        EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !initialize(display, nullptr, nullptr)) return false;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!chooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return false;
        bindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        EGLContext context = createContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        EGLSurface surface = createPbuffer(display, config, surfaceAttributes);
        if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) return false;
        return makeCurrent(display, surface, surface, context) == EGL_TRUE;
    }();
    return ok;
}

}  // namespace fuzz_gl
