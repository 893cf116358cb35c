/*
 * Gathers the GL limits, extension flags and packed system version into one shared object. The
 * first sharedConfiguration() call runs init(), and later calls return the same stored values.
 * Within init() the extension string must be stored before the flags are worked out, because
 * checkForGLExtension() searches that stored copy.
 */
#include "CCConfiguration.h"

#include <cstdio>

#include "Foundation/NSException.h"
#include "Foundation/NSStringUtilities.h"
#include "GL/GLES.h"
#include "UIKit/UIDevice.h"

NS_IMPLEMENT_CLASS(CCConfiguration, NSObject)

namespace {
CCConfiguration* g_sharedConfiguration = nullptr;
}

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (!g_sharedConfiguration) {
        auto* configuration = new CCConfiguration();
        configuration->init();
        // Set only after init() returns, so init() must not call sharedConfiguration(): it would
        // still find null and recurse.
        g_sharedConfiguration = configuration;
    }
    return g_sharedConfiguration;
}

CCConfiguration::CCConfiguration() {
    NSAssert(g_sharedConfiguration == nullptr, "Attempted to allocate a second instance of a singleton.");
}

// "4.2.1" gives 0x04000000 + 0x00020000 + 0x00000100 = 0x04020100. Packed values compare in
// version order while each component stays within 0 to 255.
unsigned CCConfiguration::packOSVersion(const std::string& version) {
    static const unsigned shifts[] = {24, 16, 8, 0};
    unsigned packed = 0;
    auto parts = NSStr::componentsSeparatedByString(version, ".");
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        packed += static_cast<unsigned>(NSStr::intValue(parts[i])) << shifts[i];
    return packed;
}

bool CCConfiguration::init() {
    OSVersion_ = packOSVersion(UIDevice::currentDevice()->systemVersion());

    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // A null result becomes an empty string, since std::string cannot be built from null; every
    // flag then comes out false.
    glExtensions_ = extensions ? reinterpret_cast<const char*>(extensions) : "";
    // The device's limit, not the driver's (which is larger here).
    maxTextureSize_ = UIDevice::profile().maxTextureSize;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxModelviewStackDepth_);

    // Mesa has no PVRTC: the flag comes out false and the texture code refuses such files.
    supportsPVRTC_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    supportsNPOT_ = checkForGLExtension("GL_APPLE_texture_2D_limited_npot");
    supportsBGRA8888_ = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_APPLE_texture_format_BGRA8888");
    supportsDiscardFramebuffer_ = checkForGLExtension("GL_EXT_discard_framebuffer");

    if (GLenum error = glGetError()) std::printf("OpenGL error 0x%04X in %s\n", error, "-[CCConfiguration init]");
    return true;
}

bool CCConfiguration::checkForGLExtension(const std::string& searchName) const {
    // Whole names are compared because a substring search would also accept a longer name
    // containing this one.
    for (const std::string& name : NSStr::componentsSeparatedByString(glExtensions_, " "))
        if (name == searchName) return true;
    return false;
}
