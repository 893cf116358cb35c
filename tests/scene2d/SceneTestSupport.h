#pragma once
// Shared helpers of the scene-graph tests: a fresh scheduler and action
// manager per test, the reason of an assertion, and a headless GL ES 1.1
// context (EGL pbuffer on Mesa's surfaceless platform) for tests that read
// back the matrices the nodes produce.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "CCActionManager.h"
#include "CCNodeServices.h"
#include "CCScheduler.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "GLTestContext.h"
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


// The current model-view matrix.
inline std::array<float, 16> currentModelview() {
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}
