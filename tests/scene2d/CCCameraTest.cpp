/*
 * Checks the camera matrix helpers and CCCamera against the matrices that GL reports back. The
 * look-at and perspective tests call the free functions on a freshly loaded identity and compare
 * single elements. The camera test follows one object from its defaults through changed values to
 * a restore, with the modelview matrix showing whether locate had an effect.
 */
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "CCCamera.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"
#include "ccGLMatrix.h"

namespace {

class CameraTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The skip returns from SetUp at once, so the matrix calls below run only with a working
        // context.
        if (!gl_.ok()) GTEST_SKIP() << "no headless GL ES 1.1 context";
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static Ref<CCCamera> camera() { return Ref<CCCamera>::adopt(NSMake<CCCamera>([](CCCamera* c) { return c->init(); })); }

    GLTestContext gl_;
};

// Elements are in GL's column-major order: 12 to 14 hold the translation.
void expectCameraMatrix(const std::array<float, 16>& actual, const std::array<float, 16>& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST_F(CameraTest, LookAtBuildsTheViewMatrix) {
    // Straight down the z axis: a pure translation.
    setLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    expectCameraMatrix(currentModelview(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1});

    // From +x towards the origin: side (0, 0, -1), up (0, 1, 0), forward (1, 0, 0).
    glLoadIdentity();
    setLookAt(10, 0, 0, 0, 0, 0, 0, 1, 0);
    // World x becomes view z, less 10: the eye at x = 10 lands on 0 and the origin on -10, in
    // front of the viewer.
    expectCameraMatrix(currentModelview(), {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, -10, 1});

    // Eye on the centre: the zero forward vector stays zero, no division by zero.
    glLoadIdentity();
    setLookAt(1, 2, 3, 1, 2, 3, 0, 1, 0);
    const std::array<float, 16> degenerate = currentModelview();
    for (float v : degenerate) EXPECT_TRUE(std::isfinite(v));
    expectCameraMatrix(degenerate, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

TEST_F(CameraTest, PerspectiveFrustum) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setPerspective(60, 1.5f, 0.5f, 1500);
    std::array<float, 16> m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Half the 60 degree field of view in radians: ymax = 0.5 * tan(30°), about 0.289, so m[5] is
    // about 1.732 and m[0], divided by the aspect 1.5, about 1.155.
    const float ymax = 0.5f * std::tan(60 * 3.14159265f / 360);
    EXPECT_NEAR(m[0], 0.5f / (ymax * 1.5f), 1e-4f);
    EXPECT_NEAR(m[5], 0.5f / ymax, 1e-4f);
    EXPECT_NEAR(m[10], -(1500 + 0.5f) / (1500 - 0.5f), 1e-5f);
    EXPECT_NEAR(m[11], -1, 1e-6f);
    EXPECT_NEAR(m[14], -2 * 1500 * 0.5f / (1500 - 0.5f), 1e-4f);
}

TEST_F(CameraTest, StoresPixelsAndLocatesOnlyWhenDirty) {
    Ref<CCCamera> cam = camera();
    float x, y, z;
    cam->eyeX(&x, &y, &z);
    EXPECT_EQ(z, FLT_EPSILON);
    EXPECT_EQ(CCCamera::getZEye(), FLT_EPSILON);
    cam->upX(&x, &y, &z);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(cam->dirty());
    // Not dirty, so the identity from SetUp must survive; the later locate builds on it without a
    // reload.
    cam->locate();
    expectCameraMatrix(currentModelview(), kIdentity);

    // At scale 2 the eye (1, 2, 3) is held as (2, 4, 6), and the getter divides it back to points.
    ccContentScaleFactor = 2.0f;
    cam->setEyeX(1, 2, 3);
    cam->setCenterX(1, 2, 0);
    cam->setUpX(0, 1, 0);
    EXPECT_TRUE(cam->dirty());
    cam->eyeX(&x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    const std::string text = cam->description();
    EXPECT_NE(text.find(" | center = (2.00,4.00,0.00)>"), std::string::npos) << text;

    // The stored pixel values reach the matrix: looking down z from 6 pixels away.
    cam->locate();
    expectCameraMatrix(currentModelview(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, -4, -6, 1});

    cam->restore();
    EXPECT_FALSE(cam->dirty());
    cam->centerX(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
}

}  // namespace
