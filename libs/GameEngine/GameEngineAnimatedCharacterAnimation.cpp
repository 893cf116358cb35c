/*
 * Loads an animation from a bundle dictionary and holds its component tree. The nested entries are
 * parsed recursively into nodes joined as parent and child, and also into a flat list used for
 * ticking and for matching components in a morph. Loading leaves the tree detached; activate hangs
 * the root under the character and deactivate takes it off again, while the references held here
 * keep the components for the next time.
 */
#include "GameEngineAnimatedCharacterAnimation.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineAnimatedCharacterComponent.h"

NS_IMPLEMENT_CLASS(GameEngineAnimatedCharacterAnimation, NSObject)

GameEngineAnimatedCharacterAnimation* GameEngineAnimatedCharacterAnimation::animationWithName(
    const std::string& name, GameEngineAnimatedCharacter* character) {
    return NSMakeAutoreleased<GameEngineAnimatedCharacterAnimation>(
        [&](GameEngineAnimatedCharacterAnimation* a) { return a->initWithName(name, character); });
}

bool GameEngineAnimatedCharacterAnimation::initWithName(const std::string& name,
                                                        GameEngineAnimatedCharacter* character) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "character");
    NSDictionary* dict = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
    if (!dict) {
        NSLog("GameEngineAnimatedCharacterAnimation: cannot read the animation %s.character", name);
        return false;
    }
    return initWithDictionary(dict, name, character);
}

bool GameEngineAnimatedCharacterAnimation::initWithDictionary(NSDictionary* dict, const std::string& name,
                                                              GameEngineAnimatedCharacter* character) {
    if (!NSObject::init() || !dict) return false;
    name_ = name;
    character_ = character;
    maxAnimationTime_ = dict->intForKey("AnimationTime");
    frameTime_ = dict->intForKey("FrameTime");
    // Also protects the division by the frame time that follows.
    if (frameTime_ <= 0) {
        NSLog("GameEngineAnimatedCharacterAnimation %s: frame time %d ms places no keyframe in time; not loaded", name,
              frameTime_);
        return false;
    }
    // The clock runs up to AnimationTime; slots end at 49.
    if (maxAnimationTime_ / frameTime_ >= GameEngineAnimatedCharacterComponent::kKeyframeSlots)
        NSLog(
            "GameEngineAnimatedCharacterAnimation %s: %d ms reach beyond the %d keyframe slots of %d ms; the last "
            "keyframe holds there",
            name, maxAnimationTime_, GameEngineAnimatedCharacterComponent::kKeyframeSlots, frameTime_);
    // The result is not tested, as the root is stored before its children are read. A bad entry
    // deeper down therefore still leaves a usable animation with the components parsed so far.
    parseComponent(dict, nullptr);
    if (!root_) {
        NSLog("GameEngineAnimatedCharacterAnimation %s: no component; not loaded", name);
        return false;
    }
    return true;
}

bool GameEngineAnimatedCharacterAnimation::parseComponent(NSDictionary* entry,
                                                          GameEngineAnimatedCharacterComponent* parent) {
    // A child that is not a dictionary arrives here as null and is handled like an entry without a
    // component.
    NSDictionary* dict = entry ? entry->dictionaryForKey("component") : nullptr;
    if (!dict) {
        NSLog("GameEngineAnimatedCharacterAnimation %s: an entry %s has no component; its branch stops there", name_,
              parent ? "under " + parent->name() : std::string("at the top"));
        return false;
    }
    GameEngineAnimatedCharacterComponent* component =
        GameEngineAnimatedCharacterComponent::componentWithDict(dict, parent, character_);
    if (!component) return false;
    component->setAnimation(this);
    if (parent)
        parent->addChild(component, dict->intForKey("zOrder"));
    else
        root_ = component;
    // Added before its children, so the list is in depth-first order: a root with children A and
    // C, where A has a child B, gives root, A, B, C. playAnimation pairs components by this index.
    components_.emplace_back(component);
    NSArray* children = dict->arrayForKey("children");
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (!parseComponent(dynamic_cast<NSDictionary*>(children->objectAtIndex(i)), component)) return false;
    return true;
}

void GameEngineAnimatedCharacterAnimation::activate() {
    // The parent test makes a second call harmless: a root already in a tree is not added again.
    if (root_ && character_ && !root_->parent()) character_->addChild(root_.get());
}

void GameEngineAnimatedCharacterAnimation::deactivate() {
    if (root_) root_->removeFromParentAndCleanup(true);
}

void GameEngineAnimatedCharacterAnimation::tick(float dt) {
    // Follows the list order, so a parent is ticked before its children.
    for (const auto& component : components_) component->tick(dt);
}
