#pragma once
// The outgoing scene turns away like a page over the incoming one; turned
// backwards, the incoming scene is laid back over the outgoing one.
#include "CCTransitionScene.h"

class CCTransitionPageTurn : public CCTransitionScene {
    NS_CLASS(CCTransitionPageTurn, CCTransitionScene)

    static CCTransitionPageTurn* transitionWithDuration(float duration, CCScene* scene, bool backwards);
    using CCTransitionScene::initWithDuration;
    // Stores the direction first: sceneOrder, called by the base initialiser,
    // reads it.
    bool initWithDuration(float duration, CCScene* scene, bool backwards);

    void onEnter() override;
    // Incoming on top when turning backwards.
    void sceneOrder() override;
    // The page turn of the grid size over the whole duration, reversed when
    // turning backwards.
    CCActionInterval* actionWithSize(ccGridSize size);

    bool backwards() const { return back_; }

private:
    bool back_ = false;
};
