/*
 * Implements the substitute frame, animation and sprite with just enough state for the actions to
 * set and read back. An animation wraps its own list of the given frames, and a sprite identifies
 * the frame it shows by rectangle.
 */
#include "CCSpriteStandIns.h"

#if !CC_HAVE_SPRITE_CLASSES

NS_IMPLEMENT_CLASS(CCSpriteFrame, NSObject)
NS_IMPLEMENT_CLASS(CCAnimation, NSObject)
NS_IMPLEMENT_CLASS(CCSprite, CCNode)

CCSpriteFrame* CCSpriteFrame::frameWithRect(CGRect rect) {
    return NSMakeAutoreleased<CCSpriteFrame>([&](CCSpriteFrame* f) { return f->initWithRect(rect); });
}

bool CCSpriteFrame::initWithRect(CGRect rect) {
    rect_ = rect;
    return true;
}

NSObject* CCSpriteFrame::copyWithZone(void*) const {
    auto* copy = new CCSpriteFrame();
    copy->initWithRect(rect_);
    return copy;
}

CCAnimation* CCAnimation::animationWithFrames(const NSArray* frames, float delay) {
    return NSMakeAutoreleased<CCAnimation>([&](CCAnimation* a) { return a->initWithFrames(frames, delay); });
}

bool CCAnimation::initWithFrames(const NSArray* frames, float delay) {
    delay_ = delay;
    frames_ = NSMutableArray::arrayWithArray(frames);
    return true;
}

CCSprite* CCSprite::node() { return NSCreate<CCSprite>(); }

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) const {
    // Two distinct frame objects with equal rectangles count as the same; a null frame, or a
    // sprite without one yet, gives false.
    return frame && frame_ && CGRectEqualToRect(frame->rect(), frame_->rect());
}

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    // Counts repeats too, including a call that sets the frame already shown.
    ++displayFrameCalls_;
    frame_ = frame;
}

#endif
