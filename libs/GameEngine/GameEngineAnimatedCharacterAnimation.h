#pragma once
// One animation of a keyframe-animated character, read from the bundle
// resource NAME of type "character": its timing and its tree of components.
// Only the active animation's root is in the scene, as the character's child.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameEngineAnimatedCharacterComponent.h"

class GameEngineAnimatedCharacter;
class NSDictionary;

class GameEngineAnimatedCharacterAnimation : public NSObject {
    NS_CLASS(GameEngineAnimatedCharacterAnimation, NSObject)

    // Autoreleased; nullptr, with a log line, when the file cannot be read as
    // a dictionary, when its frame time is zero or less (no keyframe could be
    // placed in time) or when it has no root component.
    static GameEngineAnimatedCharacterAnimation* animationWithName(const std::string& name,
                                                                   GameEngineAnimatedCharacter* character);
    bool initWithName(const std::string& name, GameEngineAnimatedCharacter* character);
    // The same from a file's contents already read; `name` only labels log lines.
    bool initWithDictionary(NSDictionary* dict, const std::string& name, GameEngineAnimatedCharacter* character);

    // Builds the component under the entry's "component" key and, depth first,
    // its children. False (logged) when an entry has no component dictionary;
    // what was built before stays.
    bool parseComponent(NSDictionary* entry, GameEngineAnimatedCharacterComponent* parent);

    // Adds the root to the character / removes it with cleanup.
    void activate();
    void deactivate();
    // Poses every component, in parse order.
    void tick(float dt);

    const std::vector<Ref<GameEngineAnimatedCharacterComponent>>& components() const { return components_; }
    int frameTime() const { return frameTime_; }
    void setFrameTime(int ms) { frameTime_ = ms; }
    int maxAnimationTime() const { return maxAnimationTime_; }
    void setMaxAnimationTime(int ms) { maxAnimationTime_ = ms; }
    GameEngineAnimatedCharacterComponent* root() const { return root_.get(); }
    GameEngineAnimatedCharacter* character() const { return character_; }
    void setCharacter(GameEngineAnimatedCharacter* character) { character_ = character; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<Ref<GameEngineAnimatedCharacterComponent>> components_;
    int frameTime_ = 0;
    int maxAnimationTime_ = 0;
    Ref<GameEngineAnimatedCharacterComponent> root_;
    GameEngineAnimatedCharacter* character_ = nullptr;  // not retained
};
