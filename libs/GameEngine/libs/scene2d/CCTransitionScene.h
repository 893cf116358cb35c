#pragma once
// A scene that shows an outgoing and an incoming scene for a duration. The
// director recognises it at the scene switch and leaves the onExit, onEnter
// and onEnterTransitionDidFinish calls of the two scenes to it. This class
// holds what the director relies on; the transition effects subclass it and
// animate the two scenes, then call finish().
#include "CCScene.h"

class CCTransitionScene : public CCScene {
    NS_CLASS(CCTransitionScene, CCScene)

    static CCTransitionScene* transitionWithDuration(float duration, CCScene* scene);

    // The director's running scene becomes the outgoing scene. Asserts
    // "Argument scene must be non-nil" and "Incoming scene must be different
    // from the outgoing scene"; turns touch dispatching off.
    virtual bool initWithDuration(float duration, CCScene* scene);

    // The outgoing scene, then the incoming one.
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

    float duration() const { return duration_; }
    CCScene* inScene() const { return inScene_.get(); }
    CCScene* outScene() const { return outScene_.get(); }

protected:
    Ref<CCScene> inScene_;
    Ref<CCScene> outScene_;
    float duration_ = 0;
    bool sendCleanupToScene_ = false;
};
