/*
 * Builds a ribbon as a child at set-up, then on each scheduled update moves it against the
 * streak's own offset, adds a point once the streak has moved far enough, and lets the ribbon
 * advance.
 */
#include "CCMotionStreak.h"

#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCMotionStreak, CCNode, cls.method("update:", &CCMotionStreak::update);)

CCMotionStreak* CCMotionStreak::streakWithFade(float fade, float minSeg, const std::string& image, float width,
                                               float length, ccColor4B color) {
    return NSMakeAutoreleased<CCMotionStreak>(
        [&](CCMotionStreak* s) { return s->initWithFade(fade, minSeg, image, width, length, color); });
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, const std::string& image, float width, float length,
                                  ccColor4B color) {
    if (!CCNode::init()) return false;
    segThreshold_ = minSeg;
    width_ = width;
    lastLocation_ = CGPointZero;
    ribbon_ = CCRibbon::ribbonWithWidth(width_, image, length, color, fade);
    if (!ribbon_) return false;
    addChild(ribbon_);
    schedule(sel("update:"), 0);
    return true;
}

void CCMotionStreak::update(float delta) {
    const CGPoint location = convertToWorldSpace(CGPointZero);
    ribbon_->setPosition(ccp(-location.x, -location.y));
    // lastLocation_ changes only when a point is added, so small steps in one direction add up:
    // with a threshold of 5, steps of 2 give a point at the third.
    if (pointDistance(lastLocation_, location) > segThreshold_) {
        ribbon_->addPointAt(location, width_);
        lastLocation_ = location;
    }
    ribbon_->update(delta);
}
