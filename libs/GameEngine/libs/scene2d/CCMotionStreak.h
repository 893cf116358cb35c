#pragma once
// A fading textured trail behind a moving node: the streak follows its own
// position in world coordinates and feeds its ribbon a new point each time it
// has moved more than the minimum segment length. The ribbon is a child
// placed so that it draws the points at their world positions wherever the
// streak is, so a streak whose parent moves leaves a trail as well.
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCRibbon.h"
#include "Foundation/Ref.h"

class CCMotionStreak : public CCNode, public CCTextureProtocol {
    NS_CLASS(CCMotionStreak, CCNode)

    // fade: seconds until a point has faded; minSeg: least move (points) that
    // adds a point; width: of the trail (points); length: points of trail per
    // texture repeat. Autoreleased, or nullptr.
    static CCMotionStreak* streakWithFade(float fade, float minSeg, const std::string& image, float width,
                                          float length, ccColor4B color);
    bool initWithFade(float fade, float minSeg, const std::string& image, float width, float length,
                      ccColor4B color);

    // Scheduled every frame while the streak is on stage.
    void update(float delta) override;

    CCRibbon* ribbon() const { return ribbon_; }

    // --- CCTextureProtocol, forwarded to the ribbon ---
    CCTexture2D* texture() const override { return ribbon_->texture(); }
    void setTexture(CCTexture2D* texture) override { ribbon_->setTexture(texture); }
    ccBlendFunc blendFunc() const override { return ribbon_->blendFunc(); }
    void setBlendFunc(ccBlendFunc blendFunc) override { ribbon_->setBlendFunc(blendFunc); }

private:
    CCRibbon* ribbon_ = nullptr;  // a child, held by the children array
    float segThreshold_ = 0;
    float width_ = 0;
    CGPoint lastLocation_;
};
