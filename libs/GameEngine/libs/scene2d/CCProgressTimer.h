#pragma once
// A node that shows part of a sprite's image according to a percentage from
// 0 to 100: a radial sweep from twelve o'clock (either way round) or a bar
// growing from one edge. The vertices are rebuilt when the percentage changes
// and drawn with the sprite's texture, colour, opacity and blend function.
#include <string>
#include <vector>

#include "CCNode.h"
#include "CCSprite.h"
#include "ccTypes.h"

class CCTexture2D;

using CCProgressTimerType = int;
constexpr CCProgressTimerType kCCProgressTimerTypeRadialCCW = 0;
constexpr CCProgressTimerType kCCProgressTimerTypeRadialCW = 1;
constexpr CCProgressTimerType kCCProgressTimerTypeHorizontalBarLR = 2;
constexpr CCProgressTimerType kCCProgressTimerTypeHorizontalBarRL = 3;
constexpr CCProgressTimerType kCCProgressTimerTypeVerticalBarBT = 4;
constexpr CCProgressTimerType kCCProgressTimerTypeVerticalBarTB = 5;

class CCProgressTimer : public CCNode {
    NS_CLASS(CCProgressTimer, CCNode)

    // Without a sprite: keeps its percentage, draws nothing.
    static CCProgressTimer* node();
    static CCProgressTimer* progressWithFile(const std::string& file);
    static CCProgressTimer* progressWithTexture(CCTexture2D* texture);
    bool initWithFile(const std::string& file);
    // Percentage 0, no vertices, anchor (0.5, 0.5), the sprite's content size, type 0.
    bool initWithTexture(CCTexture2D* texture);
    ~CCProgressTimer() override;

    float percentage() const { return percentage_; }
    // A value that differs from the current one is stored clamped to
    // [0, 100] and the geometry is rebuilt; an equal value, or NaN, changes
    // nothing.
    void setPercentage(float percentage);
    CCProgressTimerType type() const { return type_; }
    // A new type drops the vertices; they come back with the next percentage.
    void setType(CCProgressTimerType type);
    CCSprite* sprite() const { return sprite_.get(); }
    void setSprite(CCSprite* sprite);

    void draw() override;

    const std::vector<ccV2F_C4B_T2F>& vertexData() const { return vertexData_; }

protected:
    // Rebuilds the geometry after a change of percentage.
    virtual void updateProgress();

    float percentage_ = 0;

private:
    void updateRadial();
    void updateBar();
    void updateColor();
    CGPoint boundaryTexCoord(char index) const;
    ccVertex2F vertexFromTexCoord(CGPoint texCoord) const;
    // Mirrors a texture coordinate for a flipped sprite.
    ccTex2F mirrored(CGPoint texCoord) const;
    void setVertex(size_t i, CGPoint texCoord);

    CCProgressTimerType type_ = kCCProgressTimerTypeRadialCCW;
    Ref<CCSprite> sprite_;
    std::vector<ccV2F_C4B_T2F> vertexData_;
};
