/*
 * Builds sprites and frame animations from names, using two sources: the sheet's plist says which
 * frames exist, and the shared frame cache supplies the frame objects. init fetches both, and the
 * lookups rely on it having run. getAnimation passes through getAnimationWithDelay, which calls
 * loadAnimationFames on the first request for a name and takes the stored list afterwards.
 */
#include "GameEngineAnimationProvider.h"

#include "CCAnimation.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CCFileUtils.h"

NS_IMPLEMENT_CLASS(GameEngineAnimationProvider, NSObject)

GameEngineAnimationProvider* GameEngineAnimationProvider::Instance() {
    static GameEngineAnimationProvider* provider = nullptr;
    if (!provider)
        provider = NSMake<GameEngineAnimationProvider>([](GameEngineAnimationProvider* p) { return p->init(); });
    return provider;
}

bool GameEngineAnimationProvider::init() {
    const std::string path = CCFileUtils::fullPathFromRelativePath("gameEngineSpriteSheetDefault.plist");
    NSDictionary* sheet = NSDictionary::dictionaryWithContentsOfFile(path);
    dictFrames_ = sheet ? sheet->dictionaryForKey("frames") : nullptr;
    // An empty dictionary replaces a missing one so that the lookups can call containsKey without
    // a null test; they then find nothing.
    if (!dictFrames_) {
        NSLog("GameEngineAnimationProvider: no frames in %s", path);
        dictFrames_ = NSDictionary::dictionary();
    }
    frameCache_ = CCSpriteFrameCache::sharedSpriteFrameCache();
    dictAnimations_ = NSMutableDictionary::dictionary();
    return true;
}

CCSprite* GameEngineAnimationProvider::getSprite(const std::string& frameName) const {
    if (!frameCache_->spriteFrameByName(frameName)) {
        NSLog("GameEngineAnimationProvider: no frame %s", frameName);
        return nullptr;
    }
    return CCSprite::spriteWithSpriteFrameName(frameName);
}

CGRect GameEngineAnimationProvider::loadSingleFrame(const std::string& name) const {
    const std::string key = name + ".png";
    // The sheet is asked first, so a frame that another sheet put into the shared cache is not
    // reported.
    if (!dictFrames_->containsKey(key)) return CGRectZero;
    CCSpriteFrame* frame = frameCache_->spriteFrameByName(key);
    return frame ? frame->rect() : CGRectZero;
}

NSArray* GameEngineAnimationProvider::loadAnimationFames(const std::string& name) {
    NSMutableArray* frames = NSMutableArray::array();
    bool missed = false;
    // With bird1.png to bird3.png, 0 sets missed, 1 to 3 are added and 4 ends the loop. With
    // bird0.png to bird2.png, 3 sets missed and 4 ends it.
    for (int i = 0;; ++i) {
        const std::string key = NSFormat("%s%d.png", name, i);
        if (dictFrames_->containsKey(key)) {
            // Listed in the sheet but not loaded (an image that failed): skipped.
            if (CCSpriteFrame* frame = frameCache_->spriteFrameByName(key)) frames->addObject(frame);
        } else if (missed) {
            break;
        } else {
            missed = true;
        }
    }
    // An unknown name stores an empty list, which is not null, so later requests do not search
    // again.
    dictAnimations_->setObject(frames, name);
    return frames;
}

CCAnimation* GameEngineAnimationProvider::getAnimationWithDelay(const std::string& name, float delay) {
    auto* frames = NSCast<NSArray>(dictAnimations_->objectForKey(name));
    if (!frames) frames = loadAnimationFames(name);
    return CCAnimation::animationWithFrames(frames, delay);
}

CCAnimation* GameEngineAnimationProvider::getAnimation(const std::string& name) {
    return getAnimationWithDelay(name, 0.05f);
}
