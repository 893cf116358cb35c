/*
 * Builds and fills a list of sprite frames that share one delay. The animationWith creators each
 * wrap an init method, and the shorter init overloads fill in defaults until the call ends in
 * initWithFrames(frames, delay), which sets up frames_. addFrame appends to that same array, and
 * the two addFrameWith methods make a sprite frame and pass it on to addFrame. An animation must
 * therefore be initialised before frames are added.
 */
#include "CCAnimation.h"

#include <cstdint>

#include "CCTextureCache.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(CCAnimation, NSObject)

CCAnimation* CCAnimation::animation() { return NSCreate<CCAnimation>(); }

CCAnimation* CCAnimation::animationWithFrames(const NSArray* frames) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithFrames(frames); });
}

CCAnimation* CCAnimation::animationWithFrames(const NSArray* frames, float delay) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithFrames(frames, delay); });
}

CCAnimation* CCAnimation::animationWithName(const std::string& name) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithName(name); });
}

CCAnimation* CCAnimation::animationWithName(const std::string& name, const NSArray* frames) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithName(name, frames); });
}

CCAnimation* CCAnimation::animationWithName(const std::string& name, float delay) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithName(name, delay); });
}

CCAnimation* CCAnimation::animationWithName(const std::string& name, float delay, const NSArray* frames) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithName(name, delay, frames); });
}

bool CCAnimation::init() { return initWithName(std::string(), 0, nullptr); }
bool CCAnimation::initWithFrames(const NSArray* frames) { return initWithFrames(frames, 0); }
bool CCAnimation::initWithName(const std::string& name) { return initWithName(name, 0, nullptr); }
// Forwards to the three-argument form. A literal 0 as the second of two arguments would be
// ambiguous between a null frames pointer and a delay.
bool CCAnimation::initWithName(const std::string& name, const NSArray* frames) {
    return initWithName(name, 0, frames);
}
bool CCAnimation::initWithName(const std::string& name, float delay) { return initWithName(name, delay, nullptr); }

bool CCAnimation::initWithFrames(const NSArray* frames, float delay) {
    delay_ = delay;
    // Creates an array even for null frames, so that addFrame has something to append to.
    frames_ = frames ? NSMutableArray::arrayWithArray(frames) : NSMutableArray::array();
    return true;
}

bool CCAnimation::initWithName(const std::string& name, float delay, const NSArray* frames) {
    // Only the initWithName path sets the name here; initWithFrames leaves name_ alone.
    name_ = name;
    return initWithFrames(frames, delay);
}

std::string CCAnimation::description() const {
    return NSFormat("<%s = %08X | frames=%d, delay:%f>", className(), reinterpret_cast<uintptr_t>(this),
                    frames_ ? frames_->count() : 0u, delay_);
}

void CCAnimation::addFrame(CCSpriteFrame* frame) {
    // A null frame is dropped, so the frame count does not change.
    if (frame) frames_->addObject(frame);
}

void CCAnimation::addFrameWithFilename(const std::string& filename) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    // When no texture comes back there is no size to read, and the animation stays as it was.
    if (!texture) return;
    const CGSize size = texture->contentSize();
    addFrame(CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, size.width, size.height)));
}

void CCAnimation::addFrameWithTexture(CCTexture2D* texture, CGRect rect) {
    addFrame(CCSpriteFrame::frameWithTexture(texture, rect));
}
