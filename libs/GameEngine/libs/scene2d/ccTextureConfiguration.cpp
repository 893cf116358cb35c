#include "ccTextureConfiguration.h"

#include <atomic>

#include "Foundation/NSStringUtilities.h"
#include "GL/GLES.h"
#include "UIKit/UIDevice.h"

namespace {
std::atomic<CCTextureDeviceFactsQuery> g_query{nullptr};
}  // namespace

unsigned ccPackSystemVersion(const char* version) {
    unsigned packed = 0;
    const auto parts = NSStr::componentsSeparatedByString(version ? version : "", ".");
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        packed += static_cast<unsigned>(NSStr::intValue(parts[i])) << (24 - 8 * i);
    return packed;
}

CCTextureDeviceFacts ccTextureDeviceFacts() {
    if (CCTextureDeviceFactsQuery query = g_query.load()) return query();
    CCTextureDeviceFacts facts;
    facts.maxTextureSize = 2048;
    facts.supportsPVRTC = GLHasExtension("GL_IMG_texture_compression_pvrtc");
    facts.supportsBGRA8888 =
        GLHasExtension("GL_IMG_texture_format_BGRA8888") || GLHasExtension("GL_APPLE_texture_format_BGRA8888");
    facts.OSVersion = ccPackSystemVersion(UIDevice::currentDevice()->systemVersion().c_str());
    return facts;
}

void ccSetTextureDeviceFactsQuery(CCTextureDeviceFactsQuery query) { g_query.store(query); }
