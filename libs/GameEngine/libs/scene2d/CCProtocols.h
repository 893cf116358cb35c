#pragma once
// The small protocols nodes adopt so that actions and other nodes can drive
// them without knowing their class: colour and opacity (fade and tint
// actions), blend function, texture, and label text. Each is a mix-in base;
// find it on a node with dynamic_cast (NSCast).
#include <string>

#include "ccTypes.h"

class CCTexture2D;

class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual ccColor3B color() const = 0;
    virtual void setColor(ccColor3B color) = 0;
    virtual GLubyte opacity() const = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    // Optional: whether the colour is multiplied by the opacity (textures with
    // premultiplied alpha). Nodes without the notion keep NO.
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool doesOpacityModifyRGB() const { return false; }
};

class CCBlendProtocol {
public:
    virtual ~CCBlendProtocol() = default;
    virtual ccBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
};

class CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* texture() const = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;
};

class CCLabelProtocol {
public:
    virtual ~CCLabelProtocol() = default;
    virtual std::string string() const = 0;
    virtual void setString(const std::string& string) = 0;
};
