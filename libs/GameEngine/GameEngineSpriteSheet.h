#pragma once
// One texture atlas with its frame list and the batch node that draws every
// sprite made from it. A sheet "name" is the pair of bundle files "name.png"
// (the "-hd" variant where the content scale asks for it) and "name.plist".
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCNode;
class CCSprite;
class CCSpriteBatchNode;

class GameEngineSpriteSheet : public NSObject {
    NS_CLASS(GameEngineSpriteSheet, NSObject)

    // Autoreleased.
    static GameEngineSpriteSheet* spriteSheetWithFile(const std::string& base);
    // The batch node over base + ".png"; base + ".plist" joins the shared
    // sprite-frame cache.
    bool initWithFile(const std::string& base);

    // A sprite of the cached frame, placed and added to the batch node;
    // nullptr (logged) when the cache has no such frame or it lies on another
    // texture.
    CCSprite* spriteWithFrame(const std::string& name, CGPoint p, int z = 0);
    // A sprite of the rectangle of the sheet's texture, placed and added.
    CCSprite* spriteWithRect(CGRect r, CGPoint p, int z = 0);
    // The cached frame's rectangle; CGRectZero for an unknown frame.
    CGRect getRectForFrame(const std::string& name) const;
    // Shows the cached frame on the sprite (an unknown frame is logged and changes nothing).
    void setFrame(const std::string& name, CCSprite* sprite) const;
    void addSprite(CCSprite* sprite, int z);
    // Removes the sprite from the batch node with cleanup (one elsewhere is left alone).
    void removeSprite(CCSprite* sprite);
    void addToLayer(CCNode* layer, int z);

    CCSpriteBatchNode* spriteBatchNode() const { return spriteBatchNode_.get(); }
    void setSpriteBatchNode(CCSpriteBatchNode* node);

private:
    Ref<CCSpriteBatchNode> spriteBatchNode_;
};
