/*
 * Checks that an OpenGL ES 1.1 context with framebuffer objects can be made, set current and let
 * go, and that asking for ES 2 gives null. Both tests build a Headless first, because SDL has to
 * find the offscreen driver in the environment before its video starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "GL/EAGLContext.h"
#include "GL/GLDisplay.h"

namespace {
struct Headless {
    Headless() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
};
}  // namespace

TEST(GLContext, IsESCM11WithFramebufferObjects) {
    Headless headless;
    auto* ctx = NSMakeAutoreleased<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1); });
    ASSERT_NE(ctx, nullptr) << GLDisplay::shared().lastError();
    ASSERT_TRUE(EAGLContext::setCurrentContext(ctx));
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(version.rfind("OpenGL ES-CM 1.1", 0), 0u) << version;
    EXPECT_TRUE(GLHasExtension("GL_OES_framebuffer_object"));
    // This name is the beginning of the one found above, so a plain substring search would wrongly
    // report it.
    EXPECT_FALSE(GLHasExtension("GL_OES_framebuffer"));  // whole names only
    EXPECT_NE(glGenFramebuffersOES, nullptr);
    EXPECT_NE(glCheckFramebufferStatusOES, nullptr);
    GLuint fb = 0;
    glGenFramebuffersOES(1, &fb);
    EXPECT_NE(fb, 0u);
    glDeleteFramebuffersOES(1, &fb);
    EXPECT_EQ(EAGLContext::currentContext(), ctx);
    EXPECT_TRUE(EAGLContext::setCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

TEST(GLContext, OnlyTheES1ApiExists) {
    Headless headless;
    auto* ctx = NSMake<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES2); });
    EXPECT_EQ(ctx, nullptr);
}
