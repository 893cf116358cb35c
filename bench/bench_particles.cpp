// One frame of N live particles: the emitter's update (every particle moved
// and written into the renderer's vertex array, the live part uploaded) and
// the draw, for the quad and the point renderer. The particles circle the
// emitter in radius mode with long lives, so N stays constant and they stay
// on screen. Drawn into a 480 × 320 pbuffer of a headless GL ES 1.1 context,
// waiting for the frame (glFinish); the time is this thread's CPU time.
//
//   ./build/rel/bench/bench_particles --benchmark_min_time=2
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CCParticleSystemPoint.h"
#include "CCParticleSystemQuad.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "GLTestContext.h"
#include "Foundation/Ref.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIImage.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

bool makeContext() {
    // Built on the first call and never deleted, so every benchmark in the process draws in the
    // same context. A context that failed to open stays failed, and each later call reports that
    // again.
    static GLTestContext* context = new GLTestContext(kWidth, kHeight, true);
    return context->ok();
}

void setUp2D() { glSetUpFrame2D(kWidth, kHeight); }

// A 16 × 16 white disc, premultiplied.
CCTexture2D* makeTexture() {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const float dx = float(x) - 7.5f, dy = float(y) - 7.5f;
            // Distances are measured from the centre between pixels 7 and 8, against a radius of
            // 8. Pixel (0, 7) gives 56.25 + 0.25 = 56.5, under 64 and so opaque; the corner (0, 0)
            // gives 112.5 and stays clear.
            const uint8_t a = dx * dx + dy * dy < 64 ? 255 : 0;
            uint8_t* p = &rgba[(y * 16 + x) * 4];
            // With alpha only ever 0 or 255, the same value in all four bytes is already what
            // premultiplying white would give.
            p[0] = p[1] = p[2] = p[3] = a;
        }
    }
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(16, 16, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    // The caller owns the returned texture and has to adopt it into a Ref, as both callers here
    // do.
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
    // Restarts random() from one seed on every call, so the sequence doesn't depend on which
    // benchmarks ran earlier.
    srandom(7);
    const auto n = static_cast<unsigned>(state.range(0));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(makeTexture());
    Ref<System> system = Ref<System>::adopt(NSMake<System>([&](System* s) { return s->initWithTotalParticles(n); }));
    system->setTexture(texture.get());
    system->setPosition(ccp(kWidth / 2, kHeight / 2));
    system->setEmitterMode(kCCParticleModeRadius);
    system->setStartRadius(80);
    // Radii run from 80 - 70 = 10 to 80 + 70 = 150. With at most 4 points of half size on top, the
    // outermost particle reaches 154 from the centre, inside the 160 to the nearest window edge.
    system->setStartRadiusVar(70);
    system->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
    system->setRotatePerSecond(90);
    system->setRotatePerSecondVar(60);
    system->setAngleVar(180);
    // Running out would take 6e10 steps of 1/60 s, so no particle expires during a run. The colour
    // change is spread over the same span and is far too slow to see.
    system->setLife(1e9f);
    system->setStartSize(6);
    system->setStartSizeVar(2);
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    system->setStartColor({1, 0.6f, 0.2f, 1});
    system->setEndColor({0.2f, 0.4f, 1, 1});
    system->setDuration(kCCParticleDurationInfinity);
    // addParticle() returns false once the system is full, so this empty loop brings it to n
    // particles before timing starts, with no ramp-up at the emission rate.
    while (system->addParticle()) {
    }
    for (auto _ : state) {
        // A fixed step keeps the simulated motion per iteration the same however long the frame
        // really took.
        system->update(1.0f / 60);
        glClear(GL_COLOR_BUFFER_BIT);
        system->visit();
        glFinish();
    }
    // The item count below assumes n particles in every frame; if the number has changed, the run
    // is marked as an error, not reported with a wrong rate.
    if (system->particleCount() != n) state.SkipWithError("particles were lost");
    state.SetItemsProcessed(state.iterations() * n);
    system->cleanup();
}

void BM_QuadParticles(benchmark::State& state) { BM_Particles<CCParticleSystemQuad>(state); }
void BM_PointParticles(benchmark::State& state) { BM_Particles<CCParticleSystemPoint>(state); }

// The update alone, in gravity mode with radial and tangential acceleration
// (the per-particle normalise), set against a plain loop doing the same
// arithmetic over a copy of the same records into a quad array.
CCParticleSystemQuad* makeGravitySystem(unsigned n, CCTexture2D* texture) {
    auto* system = NSMake<CCParticleSystemQuad>([&](CCParticleSystemQuad* s) { return s->initWithTotalParticles(n); });
    system->setTexture(texture);
    // Attached particles keep positions relative to the emitter, so quads can be written from them
    // without an emitter offset, as the plain loop does.
    system->setPositionType(CCParticlePositionAttached);
    system->setEmitterMode(kCCParticleModeGravity);
    system->setSpeed(40);
    system->setSpeedVar(30);
    system->setAngleVar(180);
    system->setRadialAccel(-20);
    system->setTangentialAccel(15);
    system->setGravity(ccp(0, -5));
    system->setLife(1e9f);
    system->setStartSize(6);
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    system->setStartColor({1, 0.6f, 0.2f, 1});
    system->setEndColor({0.2f, 0.4f, 1, 1});
    system->setDuration(kCCParticleDurationInfinity);
    while (system->addParticle()) {
    }
    return system;
}

// Runs `body(system, n)` on a full, stopped gravity-mode system of
// state.range(0) particles (stopped: each step is the dt given, nothing is emitted).
template <class Body>
void onGravitySystem(benchmark::State& state, Body body) {
    if (!makeContext()) {
        state.SkipWithError("no headless GL ES 1.1 context");
        return;
    }
    NSAutoreleasePool pool;
    srandom(7);
    const auto n = static_cast<unsigned>(state.range(0));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(makeTexture());
    Ref<CCParticleSystemQuad> system = Ref<CCParticleSystemQuad>::adopt(makeGravitySystem(n, texture.get()));
    system->stopSystem();
    // The body runs the timing loop itself. Everything before this call stays untimed, and the
    // item count after it needs the finished loop's iterations.
    body(system.get(), n);
    state.SetItemsProcessed(state.iterations() * n);
    system->cleanup();
}

void BM_QuadParticleUpdate(benchmark::State& state) {
    onGravitySystem(state, [&](CCParticleSystemQuad* system, unsigned n) {
        for (auto _ : state) system->update(1.0f / 60);
        if (system->particleCount() != n) state.SkipWithError("particles were lost");
    });
}

void BM_PlainParticleLoop(benchmark::State& state) {
    onGravitySystem(state, [&](CCParticleSystemQuad* system, unsigned n) {
        std::vector<sCCParticle> particles(system->particles(), system->particles() + n);
        // The copied quads bring their texture coordinates with them, so the loop writes only
        // colours and corners.
        std::vector<ccV2F_C4B_T2F_Quad> quads(system->quads(), system->quads() + n);
        const CGPoint gravity = system->gravity();
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Storage is allocated once here; each iteration then only overwrites its contents.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(quads[0]) * n), quads.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const float dt = 1.0f / 60;
        for (auto _ : state) {
            for (unsigned i = 0; i < n; ++i) {
                sCCParticle& p = particles[i];
                p.timeToLive -= dt;
                CGPoint radial = CGPointZero;
                // A particle exactly at the origin has no direction, and normalising it would
                // divide by zero; its radial vector stays zero and only gravity acts on it.
                if (p.position.x != 0 || p.position.y != 0) {
                    const float inv = 1.0f / std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y);
                    radial = ccp(p.position.x * inv, p.position.y * inv);
                }
                // This is the radial vector turned a quarter turn counter-clockwise. At (3, 4)
                // radial is (0.6, 0.8); with accelerations -20 and 15 the radial part is (-12,
                // -16) and the tangential part (-12, 9), so with gravity (0, -5) acc becomes (-24,
                // -12).
                const CGPoint tangential = ccp(-radial.y * p.mode.A.tangentialAccel, radial.x * p.mode.A.tangentialAccel);
                const CGPoint acc = ccp(radial.x * p.mode.A.radialAccel + tangential.x + gravity.x,
                                        radial.y * p.mode.A.radialAccel + tangential.y + gravity.y);
                // Velocity is stepped first and the position then uses the new velocity; swapping
                // the two lines would change the paths.
                p.mode.A.dir = ccp(p.mode.A.dir.x + acc.x * dt, p.mode.A.dir.y + acc.y * dt);
                p.position = ccp(p.position.x + p.mode.A.dir.x * dt, p.position.y + p.mode.A.dir.y * dt);
                p.color.r += p.deltaColor.r * dt;
                p.color.g += p.deltaColor.g * dt;
                p.color.b += p.deltaColor.b * dt;
                p.color.a += p.deltaColor.a * dt;
                // Clamped at zero, since a negative size would swap the quad's opposite corners.
                p.size = std::max(0.0f, p.size + p.deltaSize * dt);
                p.rotation += p.deltaRotation * dt;
                ccV2F_C4B_T2F_Quad& q = quads[i];
                q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = ccParticleColorBytes(p.color);
                // Corners lie half the size either side of the centre, without applying the
                // rotation: size 6 at (10, 20) spans 7 to 13 and 17 to 23.
                const float h = p.size / 2, x = p.position.x, y = p.position.y;
                q.bl.vertices = {x - h, y - h};
                q.br.vertices = {x + h, y - h};
                q.tl.vertices = {x - h, y + h};
                q.tr.vertices = {x + h, y + h};
            }
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(quads[0]) * n), quads.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            // Makes the compiler treat the quads as used, so the writes can't be dropped.
            benchmark::DoNotOptimize(quads.data());
        }
        glDeleteBuffers(1, &buffer);
    });
}

}  // namespace

BENCHMARK(BM_QuadParticles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointParticles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// This and the plain loop run at the same count, so their times compare directly.
BENCHMARK(BM_QuadParticleUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainParticleLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
