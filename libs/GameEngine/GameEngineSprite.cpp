/*
 * Builds a hidden picture from an element description and hangs it on its target. Both factories
 * end in initFromDict, which loads the image before it touches the target, so a failed sprite
 * leaves no trace there.
 */
#include "GameEngineSprite.h"

#include "Foundation/NSLog.h"

NS_IMPLEMENT_CLASS(GameEngineSprite, CCSprite)

GameEngineSprite* GameEngineSprite::spriteFromDict(NSDictionary* dict, NSObject* target) {
    return spriteFromDict(dict, target, "GameEngineSprite");
}

GameEngineSprite* GameEngineSprite::spriteFromDict(NSDictionary* dict, NSObject* target, const std::string& context) {
    return NSMakeAutoreleased<GameEngineSprite>(
        [&](GameEngineSprite* s) { return s->initFromDict(dict, target, context); });
}

bool GameEngineSprite::initFromDict(NSDictionary* dict, NSObject* target, const std::string& context) {
    const std::string image = resourceName(stringIn(dict, "image"));
    if (image.empty()) {
        NSLog("%s: sprite without \"image\", skipped", context);
        return false;
    }
    if (!initWithFile(image)) {
        NSLog("%s: image \"%s\" not found, skipped", context, image);
        return false;
    }
    targetLayer_ = target;
    // A target that is not a CCNode is still remembered, but the sprite gets no parent from it.
    if (auto* parent = NSCast<CCNode>(target)) parent->addChild(this);
    const CGPoint position = CGPointMake(intIn(dict, "position.x"), intIn(dict, "position.y"));
    setPosition(position);
    // Only the low byte survives: 255 stays 255, while 256 wraps to 0.
    setOpacity(static_cast<GLubyte>(intIn(dict, "opacity") & 0xFF));
    setRotation(static_cast<float>(intIn(dict, "rotation")));
    initialPosition_ = position;
    hide();
    return true;
}
