#pragma once
// The OpenGL ES limits, extension flags and the packed system version, read
// once (with a current GL context) when the configuration is first used.
//
// The maximum texture size is the device's (its profile), not the driver's:
// textures are sized for the phone whatever the machine could take.
#include <string>

#include "Foundation/NSObject.h"

class CCConfiguration : public NSObject {
    NS_CLASS(CCConfiguration, NSObject)

    // Made on first use, never released.
    static CCConfiguration* sharedConfiguration();

    // A second instance asserts "Attempted to allocate a second instance of a singleton.".
    CCConfiguration();
    bool init() override;

    // major x 2^24 + minor x 2^16 + patch x 2^8 + fourth component.
    unsigned OSVersion() const { return OSVersion_; }
    bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    bool supportsBGRA8888() const { return supportsBGRA8888_; }
    bool supportsNPOT() const { return supportsNPOT_; }
    int maxModelviewStackDepth() const { return maxModelviewStackDepth_; }
    bool supportsPVRTC() const { return supportsPVRTC_; }
    int maxTextureSize() const { return maxTextureSize_; }

    // Whether the extension string, split at single spaces, holds exactly this name.
    bool checkForGLExtension(const std::string& searchName) const;

    // The packing of a version string such as "4.2.1": components after the
    // fourth count nothing, a component that is not a number counts 0.
    static unsigned packOSVersion(const std::string& version);

private:
    int maxTextureSize_ = 0;
    int maxModelviewStackDepth_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    unsigned OSVersion_ = 0;
    std::string glExtensions_;
};
