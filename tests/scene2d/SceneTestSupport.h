#pragma once
// Shared helpers of the scene-graph tests: a fresh scheduler and action
// manager per test, the reason of an assertion, and a headless GL ES 1.1
// context (EGL pbuffer on Mesa's surfaceless platform) for tests that read
// back the matrices the nodes produce.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "CCActionManager.h"
#include "CCNodeServices.h"
#include "CCScheduler.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "ccContentScale.h"

// The reason of the NSException the call raises, "" when it raises none.
template <class F>
std::string assertionReason(F&& f) {
    try {
        f();
    } catch (const NSException& e) {
        return e.reason();
    }
    return "";
}

// Each test starts and ends with no shared scheduler or manager, scale 1 and
// no director hooks. Objects autoreleased during the test are released in
// TearDown, while the test's own members still exist.
class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        reset();
        pool_ = std::make_unique<NSAutoreleasePool>();
    }
    void TearDown() override {
        reset();
        pool_.reset();
    }
    static void reset() {
        CCActionManager::purgeSharedManager();
        CCScheduler::purgeSharedScheduler();
        ccContentScaleFactor = 1.0f;
        ccContentScaleFactorPad = 1.0f;
        ccSetDeviceIsPadQuery(nullptr);
        ccNodeServices() = CCNodeServices{};
    }
    static void tick(float dt) { CCScheduler::sharedScheduler()->tick(dt); }

private:
    std::unique_ptr<NSAutoreleasePool> pool_;
};

// A current GL ES 1.1 context on a small pbuffer while it lives. EGL is
// loaded at run time so that only the tests need it.
class GLTestContext {
public:
    GLTestContext() {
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
                                           EGL_RED_SIZE,     8,                EGL_GREEN_SIZE,      8,
                                           EGL_BLUE_SIZE,    8,                EGL_DEPTH_SIZE,      16,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!chooseConfig_(display_, configAttributes, &config, 1, &count) || count < 1) return;
        bindAPI_(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        context_ = createContext_(display_, config, EGL_NO_CONTEXT, contextAttributes);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 64, EGL_HEIGHT, 64, EGL_NONE};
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

// The current model-view matrix.
inline std::array<float, 16> currentModelview() {
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}
