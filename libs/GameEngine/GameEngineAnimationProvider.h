#pragma once
// Frame animations from numbered frames of the default sprite sheet
// ("gameEngineSpriteSheetDefault"), reached through Instance(). The frame
// lists are cached by animation name. "bird" gathers "bird0.png",
// "bird1.png", ... in order: one missing number is passed over once, the
// second one ends the list (so lists numbered from 0 and from 1 both work).
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCAnimation;
class CCSprite;
class CCSpriteFrameCache;
class NSArray;

class GameEngineAnimationProvider : public NSObject {
    NS_CLASS(GameEngineAnimationProvider, NSObject)

    static GameEngineAnimationProvider* Instance();

    // Reads the default sheet's frame list; its frames must already be in the
    // shared frame cache (the default sprite sheet is made first).
    bool init() override;

    // A sprite of the cached frame, not added anywhere; nullptr (logged) when
    // there is no such frame.
    CCSprite* getSprite(const std::string& frameName) const;
    // The rectangle of frame name + ".png"; CGRectZero when the sheet or the cache lacks it.
    CGRect loadSingleFrame(const std::string& name) const;
    // The frames of the animation (see above), cached under the name.
    NSArray* loadAnimationFames(const std::string& name);
    // A new animation over the cached frames with the delay per frame.
    CCAnimation* getAnimationWithDelay(const std::string& name, float delay);
    // The same at 0.05 s per frame.
    CCAnimation* getAnimation(const std::string& name);

    NSDictionary* dictFrames() const { return dictFrames_.get(); }
    void setDictFrames(NSDictionary* frames) { dictFrames_ = frames; }

private:
    CCSpriteFrameCache* frameCache_ = nullptr;
    Ref<NSMutableDictionary> dictAnimations_;
    Ref<NSDictionary> dictFrames_;
};
