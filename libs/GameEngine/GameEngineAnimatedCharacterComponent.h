#pragma once
// One body part of a keyframe-animated character: a sprite with a table of 50
// keyframe slots, posed once a frame by sampling the table at the character's
// clock, or by blending between two poses while the character morphs into
// another animation. Only slot 0's image and pivot are ever shown.
#include <array>
#include <string>

#include "CCSprite.h"
#include "GameEngineAnimatedCharacterKeyframe.h"

class GameEngineAnimatedCharacter;
class GameEngineAnimatedCharacterAnimation;
class NSDictionary;

class GameEngineAnimatedCharacterComponent : public CCSprite {
    NS_CLASS(GameEngineAnimatedCharacterComponent, CCSprite)

    static constexpr int kKeyframeSlots = 50;

    // Autoreleased. `dict` is a component's description; the parent (already
    // built) and the character are not retained.
    static GameEngineAnimatedCharacterComponent* componentWithDict(NSDictionary* dict,
                                                                   GameEngineAnimatedCharacterComponent* parent,
                                                                   GameEngineAnimatedCharacter* character);
    // Keyframes whose index lies outside 0 to 49, and entries that are not
    // dictionaries, are skipped with a log line.
    bool initWithDict(NSDictionary* dict, GameEngineAnimatedCharacterComponent* parent,
                      GameEngineAnimatedCharacter* character);

    // The pose at `time` milliseconds: the keyframe at or before it,
    // interpolated toward the next one. Fills position and rotation only.
    // Times before the first keyframe give (0, 0) and 0; times past slot 49
    // hold the last keyframe.
    void getInterpolationData(float time, GameEngineAnimatedCharacterKeyframe& data) const;
    // Readies `next` (the matching component of the animation being morphed
    // into) to blend from this component's current pose to its own pose at
    // `time` milliseconds.
    void copyMorphKeyframe(GameEngineAnimatedCharacterComponent* next, float time) const;
    // Poses the component for the character's clock; dt is not consulted.
    void tick(float dt);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    GameEngineAnimatedCharacter* character() const { return character_; }
    void setCharacter(GameEngineAnimatedCharacter* character) { character_ = character; }
    // The animation the component belongs to, whose frame time its keyframes
    // are spaced by; not retained.
    GameEngineAnimatedCharacterAnimation* animation() const { return animation_; }
    void setAnimation(GameEngineAnimatedCharacterAnimation* animation) { animation_ = animation; }
    const GameEngineAnimatedCharacterKeyframe& keyframe(int slot) const {
        return keyframes_.at(static_cast<size_t>(slot));
    }
    const GameEngineAnimatedCharacterKeyframe& morphStartKeyframe() const { return morphStartKeyframe_; }
    void setMorphStartKeyframe(const GameEngineAnimatedCharacterKeyframe& k) { morphStartKeyframe_ = k; }
    const GameEngineAnimatedCharacterKeyframe& morphEndKeyframe() const { return morphEndKeyframe_; }
    void setMorphEndKeyframe(const GameEngineAnimatedCharacterKeyframe& k) { morphEndKeyframe_ = k; }

private:
    int frameTime() const;

    std::string name_;
    std::array<GameEngineAnimatedCharacterKeyframe, kKeyframeSlots> keyframes_{};
    GameEngineAnimatedCharacter* character_ = nullptr;           // not retained
    GameEngineAnimatedCharacterAnimation* animation_ = nullptr;  // not retained
    GameEngineAnimatedCharacterKeyframe morphEndKeyframe_;
    GameEngineAnimatedCharacterKeyframe morphStartKeyframe_;
};
