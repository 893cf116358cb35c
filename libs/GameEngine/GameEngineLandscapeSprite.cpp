/*
 * Reads a placed image from its description and makes a sprite for it on request. The image path
 * is reduced to a frame name, and the halved position and size give the box. Creating the sprite
 * looks that name up in the shared sheet, so the sheet must be available by then.
 */
#include "GameEngineLandscapeSprite.h"

#include "CCSprite.h"
#include "GameEngineBase.h"
#include "GameEngineSpriteSheet.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapeSprite, GameEngineLandscapeNode)

GameEngineLandscapeSprite* GameEngineLandscapeSprite::spriteWithDict(NSDictionary* dict) {
    return NSMakeAutoreleased<GameEngineLandscapeSprite>(
        [&](GameEngineLandscapeSprite* s) { return s->initWithDict(dict); });
}

bool GameEngineLandscapeSprite::initWithDict(NSDictionary* dict) {
    if (!GameEngineLandscapeNode::initWithDict(dict, kSprite)) return false;
    const std::string* image = stringOf(dict, "image");
    if (!image) return false;
    // The frame name: the file name, without the high-resolution marks.
    std::string name = image->substr(image->find_last_of('/') == std::string::npos ? 0 : image->find_last_of('/') + 1);
    // "images/rock-hd.png" ends up as "rock.png". The search restarts from the front after each
    // removal, so a mark formed by joining the remains goes too.
    for (size_t at; (at = name.find("-hd")) != std::string::npos;) name.erase(at, 3);
    // A path ending in a slash leaves no name and fails the initialisation.
    if (name.empty()) return false;
    path_ = name;
    localCenterPoint_ = CGPointMake(halfOf(dict, "position.x"), halfOf(dict, "position.y"));
    size_ = CGSizeMake(halfOf(dict, "size.width"), halfOf(dict, "size.height"));
    computeBoundingBox();
    return true;
}

void GameEngineLandscapeSprite::computeBoundingBox() {
    // A centre of (100, 50) and a size of 40 x 20 give an origin of (80, 40).
    boundingBox_ = CGRectMake(localCenterPoint_.x - size_.width * 0.5f, localCenterPoint_.y - size_.height * 0.5f,
                              size_.width, size_.height);
}

CCSprite* GameEngineLandscapeSprite::createSprite() const {
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    return sheet ? sheet->spriteWithFrame(path_, localCenterPoint_, 0) : nullptr;
}
