/*
 * Runs the clock of a character and switches between its animations. playAnimation takes an
 * animation from the dictionary or loads it, prepares the morph keyframes if a blend is wanted,
 * then swaps the component trees under this node. tick advances the clock first and then ticks the
 * active animation. While a morph runs, its remaining time counts down, and the clock jumps to the
 * morph target when that drops below zero.
 */
#include "GameEngineAnimatedCharacter.h"

#include <cmath>
#include <limits>

#include "Foundation/NSLog.h"
#include "GameEngineAnimatedCharacterComponent.h"

NS_IMPLEMENT_CLASS(GameEngineAnimatedCharacter, CCNode)

namespace {
// Milliseconds from a float, toward zero; values out of range saturate and
// NaN gives 0 instead of being undefined.
int toMilliseconds(float ms) {
    // Has to come first: NaN fails both comparisons below and would reach the cast.
    if (std::isnan(ms)) return 0;
    if (ms <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // The largest int becomes 2147483648 as a float, one too many for an int, so equality must
    // saturate as well.
    if (ms >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}
}  // namespace

GameEngineAnimatedCharacter* GameEngineAnimatedCharacter::characterWithFile(const std::string& name) {
    return NSMakeAutoreleased<GameEngineAnimatedCharacter>(
        [&](GameEngineAnimatedCharacter* c) { return c->initWithFile(name); });
}

bool GameEngineAnimatedCharacter::init() {
    if (!CCNode::init()) return false;
    dictAnimations_ = NSMutableDictionary::dictionary();
    return true;
}

bool GameEngineAnimatedCharacter::initWithFile(const std::string& name) {
    if (!init()) return false;
    playAnimation(name, 0, 0);
    // playAnimation reports no result, so success is judged by whether an animation became active.
    return activeAnimation_ != nullptr;
}

void GameEngineAnimatedCharacter::setActiveAnimation(GameEngineAnimatedCharacterAnimation* animation) {
    activeAnimation_ = animation;
}

void GameEngineAnimatedCharacter::playAnimation(const std::string& name, float morphTime, float morphTarget) {
    auto* next = dictAnimations_
                     ? dynamic_cast<GameEngineAnimatedCharacterAnimation*>(dictAnimations_->objectForKey(name))
                     : nullptr;
    if (!next) {
        next = GameEngineAnimatedCharacterAnimation::animationWithName(name, this);
        if (!next) {
            // Returns before the clock, loop count or morph fields are touched, so the current
            // animation continues undisturbed.
            NSLog("GameEngineAnimatedCharacter: animation %s cannot be played; the current one goes on", name);
            return;
        }
        if (!dictAnimations_) dictAnimations_ = NSMutableDictionary::dictionary();
        dictAnimations_->setObject(next, name);
    }
    // A morph time of 0.25 s becomes 250 ms; anything under 1 ms becomes 0 and is a plain switch.
    morphTime_ = morphTimeInitial_ = toMilliseconds(morphTime * 1000.0f);
    morphTarget_ = toMilliseconds(morphTarget * 1000.0f);
    animationFinishCount_ = 0;
    animationTime_ = 0;

    if (morphTime_ != 0) {
        GameEngineAnimatedCharacterAnimation* current = activeAnimation_.get();
        const size_t from = current ? current->components().size() : 0;
        const size_t into = next->components().size();
        if (!current) {
            morphTime_ = morphTimeInitial_ = 0;
        } else if (into < from) {
            // Components are matched by their place in the tree; with fewer of
            // them some would be read past the end.
            NSLog("GameEngineAnimatedCharacter: a morph from %zu components into %s's %zu is played as a plain switch",
                  from, name, into);
            morphTime_ = morphTimeInitial_ = 0;
        } else {
            // The sample clamps to the table; say so, as the loader does for
            // an animation time past it.
            const long long tableEnd =
                static_cast<long long>(GameEngineAnimatedCharacterComponent::kKeyframeSlots) * next->frameTime();
            if (morphTarget_ >= tableEnd)
                NSLog(
                    "GameEngineAnimatedCharacter: morph target %d ms lies beyond %s's %d keyframe slots of %d ms; "
                    "its last keyframe holds there",
                    morphTarget_, name, GameEngineAnimatedCharacterComponent::kKeyframeSlots, next->frameTime());
            for (size_t k = 0; k < from; ++k)
                current->components()[k]->copyMorphKeyframe(next->components()[k].get(),
                                                            static_cast<float>(morphTarget_));
            // Parts the current animation lacks stand at their target pose.
            for (size_t k = from; k < into; ++k) {
                GameEngineAnimatedCharacterComponent* extra = next->components()[k].get();
                GameEngineAnimatedCharacterKeyframe pose;
                extra->getInterpolationData(static_cast<float>(morphTarget_), pose);
                // Start and end are the same pose, so there is nothing to blend between.
                extra->setMorphStartKeyframe(pose);
                extra->setMorphEndKeyframe(pose);
            }
        }
    }

    Ref<GameEngineAnimatedCharacterAnimation> keep = next;
    // Deactivation comes before activation because activate adds only a root without a parent.
    // When the same animation is replayed, the reverse order would add nothing and then take the
    // tree off.
    if (activeAnimation_) activeAnimation_->deactivate();
    activeAnimation_ = next;
    next->activate();
}

void GameEngineAnimatedCharacter::tick(float dt) {
    if (!activeAnimation_) return;
    // The fraction is dropped at every step: with dt at 1/60 s the clock goes 0, 16, 32.
    animationTime_ = toMilliseconds(static_cast<float>(animationTime_) + dt * 1000.0f);
    if (morphTime_ < 1) {
        // The end time itself is still played; only a clock past it counts as a loop and restarts
        // at 0, without carrying the excess over.
        if (animationTime_ > activeAnimation_->maxAnimationTime()) {
            ++animationFinishCount_;
            animationTime_ = 0;
        }
    } else {
        morphTime_ = toMilliseconds(static_cast<float>(morphTime_) - dt * 1000.0f);
        if (morphTime_ < 0) animationTime_ = morphTarget_;
    }
    activeAnimation_->tick(dt);
}
