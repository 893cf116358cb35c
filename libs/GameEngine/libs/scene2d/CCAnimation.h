#pragma once
// A named list of sprite frames with one delay between frames. The animate
// action plays it on a sprite; sprites and the animation cache keep
// animations by name.
#include <string>

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCAnimation : public NSObject {
    NS_CLASS(CCAnimation, NSObject)

    // Autoreleased. Missing arguments are a nil name, delay 0 and no frames.
    static CCAnimation* animation();
    static CCAnimation* animationWithFrames(const NSArray* frames);
    static CCAnimation* animationWithFrames(const NSArray* frames, float delay);
    static CCAnimation* animationWithName(const std::string& name);
    static CCAnimation* animationWithName(const std::string& name, const NSArray* frames);
    static CCAnimation* animationWithName(const std::string& name, float delay);
    static CCAnimation* animationWithName(const std::string& name, float delay, const NSArray* frames);

    // The frames are copied into a new mutable array (empty for nullptr), so
    // later changes to the given array do not reach the animation.
    bool init() override;
    bool initWithFrames(const NSArray* frames);
    bool initWithFrames(const NSArray* frames, float delay);
    bool initWithName(const std::string& name);
    bool initWithName(const std::string& name, const NSArray* frames);
    bool initWithName(const std::string& name, float delay);
    bool initWithName(const std::string& name, float delay, const NSArray* frames);

    // "<CCAnimation = ADDRESS | frames=N, delay:D>".
    std::string description() const override;

    void addFrame(CCSpriteFrame* frame);
    // A frame of the whole image (through the shared texture cache), its rect
    // at the origin with the texture's content size in points.
    void addFrameWithFilename(const std::string& filename);
    // A frame of the rect (points) of the texture.
    void addFrameWithTexture(CCTexture2D* texture, CGRect rect);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    float delay() const { return delay_; }
    void setDelay(float delay) { delay_ = delay; }
    NSMutableArray* frames() const { return frames_.get(); }
    void setFrames(NSMutableArray* frames) { frames_ = frames; }

private:
    std::string name_;
    float delay_ = 0;
    Ref<NSMutableArray> frames_;
};
