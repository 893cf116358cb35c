#pragma once
// One node of a landscape: a ground shape or a placed image, with its extent
// in landscape coordinates. The landscape's delegate makes what it shows when
// the node comes into view and may keep it in the two user-data slots.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class NSDictionary;

class GameEngineLandscapeNode : public NSObject {
    NS_CLASS(GameEngineLandscapeNode, NSObject)

    enum Type { kShapeBezier = 0, kSprite = 1 };

    bool initWithDict(NSDictionary* dict, int type);

    virtual void makeCenterRelative() {}
    virtual void computeBoundingBox() {}

    bool active() const { return active_; }
    void setActive(bool v) { active_ = v; }
    const std::string& name() const { return name_; }
    CGPoint localCenterPoint() const { return localCenterPoint_; }
    CGRect boundingBox() const { return boundingBox_; }
    int type() const { return type_; }
    void* userData() const { return userData_; }
    void setUserData(void* p) { userData_ = p; }
    void* userData2() const { return userData2_; }
    void setUserData2(void* p) { userData2_ = p; }

    // Description values; missing or mistyped keys read as 0, false or "".
    static int intOf(NSDictionary* dict, const char* key);
    static float floatOf(NSDictionary* dict, const char* key);
    static bool boolOf(NSDictionary* dict, const char* key);
    // Nullptr when the key holds no string.
    static const std::string* stringOf(NSDictionary* dict, const char* key);
    // The file's values are in double-resolution units: halved toward zero.
    static float halfOf(NSDictionary* dict, const char* key) { return static_cast<float>(intOf(dict, key) / 2); }

protected:
    bool active_ = false;
    std::string name_;
    CGPoint localCenterPoint_{0, 0};
    CGRect boundingBox_{{0, 0}, {0, 0}};
    int type_ = 0;
    void* userData_ = nullptr;
    void* userData2_ = nullptr;
};
