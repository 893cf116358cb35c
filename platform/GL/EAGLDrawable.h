#pragma once
// What a GL drawable (the layer a view draws into) tells its context: the
// colour format and retained-backing properties, and its size in pixels.
#include <string>

#include "Foundation/CGGeometry.h"

inline const std::string kEAGLDrawablePropertyColorFormat = "EAGLDrawablePropertyColorFormat";
inline const std::string kEAGLDrawablePropertyRetainedBacking = "EAGLDrawablePropertyRetainedBacking";
inline const std::string kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
inline const std::string kEAGLColorFormatRGB565 = "EAGLColorFormat565";

struct EAGLDrawableProperties {
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;
};

class EAGLDrawable {
public:
    virtual ~EAGLDrawable() = default;
    virtual EAGLDrawableProperties drawableProperties() const = 0;
    // Whole pixels: bounds size times the contents scale.
    virtual int drawablePixelWidth() const = 0;
    virtual int drawablePixelHeight() const = 0;
};
