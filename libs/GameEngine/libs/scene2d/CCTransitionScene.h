#pragma once
// A scene that shows an outgoing and an incoming scene for a duration. The
// director recognises it at the scene switch and leaves the onExit, onEnter
// and onEnterTransitionDidFinish calls of the two scenes to it. This class
// holds what the director relies on; the transition effects subclass it and
// animate the two scenes, then call finish().
#include "CCScene.h"
#include "ccTypes.h"

class CCActionInterval;

// The class factory of a transition class: an autoreleased instance of that
// class (a static does not know the class it is called through).
#define CC_TRANSITION_FACTORY(T)                                                    \
    static T* transitionWithDuration(float duration, CCScene* scene) {              \
        return NSMakeAutoreleased<T>([&](T* t) { return t->initWithDuration(duration, scene); }); \
    }
#define CC_TRANSITION_ORIENTED_FACTORY(T)                                                       \
    CC_TRANSITION_FACTORY(T)                                                                    \
    static T* transitionWithDuration(float duration, CCScene* scene, int orientation) {         \
        return NSMakeAutoreleased<T>([&](T* t) { return t->initWithDuration(duration, scene, orientation); }); \
    }

class CCTransitionScene : public CCScene {
    NS_CLASS(CCTransitionScene, CCScene)

    CC_TRANSITION_FACTORY(CCTransitionScene)

    // The director's running scene becomes the outgoing scene. Asserts
    // "Argument scene must be non-nil" and "Incoming scene must be different
    // from the outgoing scene"; turns touch dispatching off.
    virtual bool initWithDuration(float duration, CCScene* scene);

    // The two scenes in the order sceneOrder chose: the incoming one last
    // (on top) when inSceneOnTop_ is set.
    void draw() override;
    // The node's onEnter, then the incoming scene's.
    void onEnter() override;
    // The node's onExit, then the outgoing scene's onExit and the incoming
    // scene's onEnterTransitionDidFinish.
    void onExit() override;
    // The node's cleanup, then the outgoing scene's when the director's
    // sendCleanupToScene was set as the transition finished.
    void cleanup() override;

    // Shows the incoming scene, hides the outgoing one, resets both (position,
    // scale, rotation, camera) and schedules setNewScene with interval 0.
    virtual void finish();
    // Unschedules itself and has the director replace this transition with the
    // incoming scene; touch dispatching comes back on.
    void setNewScene(float dt);
    // The incoming scene visible, the outgoing one hidden.
    void hideOutShowIn();
    // For the director, when a scene change is asked for before the effect
    // ends: both scenes reset and visible, touch dispatching back on; the
    // director then exits this transition at once.
    void finishAtOnce();
    // For the director: the outgoing scene when the one this transition was
    // made over has been replaced before it started.
    void setOutScene(CCScene* scene) { outScene_ = scene; }

    // Chooses the drawing order once, at the end of initWithDuration; the
    // incoming scene on top here. Subclasses that need a field of their own
    // for it set that field before calling initWithDuration.
    virtual void sceneOrder();
    bool inSceneOnTop() const { return inSceneOnTop_; }

    float duration() const { return duration_; }
    CCScene* inScene() const { return inScene_.get(); }
    CCScene* outScene() const { return outScene_.get(); }

protected:
    Ref<CCScene> inScene_;
    Ref<CCScene> outScene_;
    float duration_ = 0;
    bool inSceneOnTop_ = false;
    bool sendCleanupToScene_ = false;
};

// A transition with a direction chosen by the caller; the flips read it (0
// and 1 are the two ways round).
class CCTransitionSceneOriented : public CCTransitionScene {
    NS_CLASS(CCTransitionSceneOriented, CCTransitionScene)

    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionSceneOriented)
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float duration, CCScene* scene, int orientation);

    int orientation() const { return orientation_; }

protected:
    int orientation_ = 0;
};

// Transitions that ease their main action run it through this.
class CCTransitionEaseScene {
public:
    virtual ~CCTransitionEaseScene() = default;
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};

// The tag of a transition's covering layer.
constexpr int kSceneFade = static_cast<int>(0xFADEFADE);

// Covers the outgoing scene with a colour, swaps the scenes under it half-way,
// then uncovers the incoming one.
class CCTransitionFade : public CCTransitionScene {
    NS_CLASS(CCTransitionFade, CCTransitionScene)

    CC_TRANSITION_FACTORY(CCTransitionFade)
    static CCTransitionFade* transitionWithDuration(float duration, CCScene* scene, ccColor3B color);
    // Black.
    bool initWithDuration(float duration, CCScene* scene) override;
    // The colour's red, green and blue; the layer starts transparent.
    virtual bool initWithDuration(float duration, CCScene* scene, ccColor3B color);

    void onEnter() override;
    // Removes the covering layer (no cleanup).
    void onExit() override;

    ccColor4B color() const { return color_; }

protected:
    ccColor4B color_{0, 0, 0, 0};
};
