// One frame of N live particles: the emitter's update (every particle moved
// and written into the renderer's vertex array, the live part uploaded) and
// the draw, for the quad and the point renderer. The particles circle the
// emitter in radius mode with long lives, so N stays constant and they stay
// on screen. Drawn into a 480 × 320 pbuffer of a headless GL ES 1.1 context,
// waiting for the frame (glFinish); the time is this thread's CPU time.
//
//   ./build/rel/bench/bench_particles --benchmark_min_time=2
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "CCParticleSystemPoint.h"
#include "CCParticleSystemQuad.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIImage.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

bool makeContext() {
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
                                           EGL_RED_SIZE,     5,                EGL_GREEN_SIZE,      6,
                                           EGL_BLUE_SIZE,    5,                EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!chooseConfig(display, configAttributes, &config, 1, &count) || count < 1) return false;
        bindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        EGLContext context = createContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
        EGLSurface surface = createPbuffer(display, config, surfaceAttributes);
        if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) return false;
        return makeCurrent(display, surface, surface, context) == EGL_TRUE;
    }();
    return ok;
}

// The engine's frame state and a 2D projection of the pbuffer.
void setUp2D() {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, kWidth, 0, kHeight, -1024, 1024);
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

// A 16 × 16 white disc, premultiplied.
CCTexture2D* makeTexture() {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            const uint8_t a = dx * dx + dy * dy < 64 ? 255 : 0;
            uint8_t* p = &rgba[(y * 16 + x) * 4];
            p[0] = p[1] = p[2] = p[3] = a;
        }
    }
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(16, 16, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    return NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(UIImage::imageWithCGImage(image)); });
}

template <class System>
void BM_Particles(benchmark::State& state) {
    if (!makeContext()) {
        state.SkipWithError("no headless GL ES 1.1 context");
        return;
    }
    NSAutoreleasePool pool;
    setUp2D();
    srandom(7);
    const auto n = static_cast<unsigned>(state.range(0));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(makeTexture());
    Ref<System> system = Ref<System>::adopt(NSMake<System>([&](System* s) { return s->initWithTotalParticles(n); }));
    system->setTexture(texture.get());
    system->setPosition(ccp(kWidth / 2, kHeight / 2));
    system->setEmitterMode(kCCParticleModeRadius);
    system->setStartRadius(80);
    system->setStartRadiusVar(70);
    system->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    system->setRotatePerSecond(90);
    system->setRotatePerSecondVar(60);
    system->setAngleVar(180);
    system->setLife(1e9f);
    system->setStartSize(6);
    system->setStartSizeVar(2);
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    system->setStartColor({1, 0.6f, 0.2f, 1});
    system->setEndColor({0.2f, 0.4f, 1, 1});
    system->setDuration(kCCParticleDurationInfinity);
    while (system->addParticle()) {
    }
    for (auto _ : state) {
        system->update(1.0f / 60);
        glClear(GL_COLOR_BUFFER_BIT);
        system->visit();
        glFinish();
    }
    if (system->particleCount() != n) state.SkipWithError("particles were lost");
    state.SetItemsProcessed(state.iterations() * n);
    system->cleanup();
}

void BM_QuadParticles(benchmark::State& state) { BM_Particles<CCParticleSystemQuad>(state); }
void BM_PointParticles(benchmark::State& state) { BM_Particles<CCParticleSystemPoint>(state); }

}  // namespace

BENCHMARK(BM_QuadParticles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointParticles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
