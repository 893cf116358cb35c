#pragma once
// The engine's ready transitions between two scenes. Each changes only the
// hooks of CCTransitionScene: the drawing order, the set-up and actions of
// onEnter, and sometimes onExit and draw. Every one ends in finish(), also
// when there is no outgoing scene (then the outgoing part of the effect is
// replaced by a wait of the same length).
#include "CCTransitionScene.h"

class CCFiniteTimeAction;

// Turns and shrinks the outgoing scene away, then the incoming one back in.
class CCTransitionRotoZoom : public CCTransitionScene {
    NS_CLASS(CCTransitionRotoZoom, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionRotoZoom)
    void onEnter() override;
};

// The outgoing scene shrinks and jumps off to the left, the incoming one
// jumps in from the right and grows.
class CCTransitionJumpZoom : public CCTransitionScene {
    NS_CLASS(CCTransitionJumpZoom, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionJumpZoom)
    void onEnter() override;
};

// The incoming scene moves in over the outgoing one, from the left.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
    NS_CLASS(CCTransitionMoveInL, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionMoveInL)
    void onEnter() override;
    // The incoming scene at its start position.
    virtual void initScenes();
    // A new move to the origin over the whole duration.
    virtual CCActionInterval* action();
    // Ease out, rate 2.
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
    NS_CLASS(CCTransitionMoveInR, CCTransitionMoveInL)
    CC_TRANSITION_FACTORY(CCTransitionMoveInR)
    void initScenes() override;
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
    NS_CLASS(CCTransitionMoveInT, CCTransitionMoveInL)
    CC_TRANSITION_FACTORY(CCTransitionMoveInT)
    void initScenes() override;
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
    NS_CLASS(CCTransitionMoveInB, CCTransitionMoveInL)
    CC_TRANSITION_FACTORY(CCTransitionMoveInB)
    void initScenes() override;
};

// The incoming scene pushes the outgoing one off, from the left. Both move
// half a point less than the window, so they overlap by half a point.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene {
    NS_CLASS(CCTransitionSlideInL, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionSlideInL)
    void onEnter() override;
    // Incoming below.
    void sceneOrder() override;
    virtual void initScenes();
    // A new move by the distance, over the whole duration.
    virtual CCActionInterval* action();
    // Ease out, rate 2.
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
    NS_CLASS(CCTransitionSlideInR, CCTransitionSlideInL)
    CC_TRANSITION_FACTORY(CCTransitionSlideInR)
    // Incoming on top.
    void sceneOrder() override;
    void initScenes() override;
    CCActionInterval* action() override;
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
    NS_CLASS(CCTransitionSlideInB, CCTransitionSlideInL)
    CC_TRANSITION_FACTORY(CCTransitionSlideInB)
    // Incoming on top.
    void sceneOrder() override;
    void initScenes() override;
    CCActionInterval* action() override;
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
    NS_CLASS(CCTransitionSlideInT, CCTransitionSlideInL)
    CC_TRANSITION_FACTORY(CCTransitionSlideInT)
    // Incoming below.
    void sceneOrder() override;
    void initScenes() override;
    CCActionInterval* action() override;
};

// The outgoing scene shrinks towards the left third, the incoming one grows
// from the right third.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene {
    NS_CLASS(CCTransitionShrinkGrow, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionShrinkGrow)
    void onEnter() override;
    // Ease out, rate 2.
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// The flips turn the outgoing scene away in the first half and the incoming
// one in during the second, through the scenes' cameras; orientation 0 and
// 1 turn opposite ways. The zoom flips also shrink to half size and back.
class CCTransitionFlipX : public CCTransitionSceneOriented {
    NS_CLASS(CCTransitionFlipX, CCTransitionSceneOriented)
    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionFlipX)
    void onEnter() override;
};

class CCTransitionFlipY : public CCTransitionSceneOriented {
    NS_CLASS(CCTransitionFlipY, CCTransitionSceneOriented)
    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionFlipY)
    void onEnter() override;
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented {
    NS_CLASS(CCTransitionFlipAngular, CCTransitionSceneOriented)
    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionFlipAngular)
    void onEnter() override;
};

class CCTransitionZoomFlipX : public CCTransitionSceneOriented {
    NS_CLASS(CCTransitionZoomFlipX, CCTransitionSceneOriented)
    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionZoomFlipX)
    void onEnter() override;
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented {
    NS_CLASS(CCTransitionZoomFlipY, CCTransitionSceneOriented)
    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionZoomFlipY)
    void onEnter() override;
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented {
    NS_CLASS(CCTransitionZoomFlipAngular, CCTransitionSceneOriented)
    CC_TRANSITION_ORIENTED_FACTORY(CCTransitionZoomFlipAngular)
    void onEnter() override;
};

// Both scenes captured once into render textures; the outgoing picture fades
// off the incoming one. The scenes themselves are not drawn meanwhile.
class CCTransitionCrossFade : public CCTransitionScene {
    NS_CLASS(CCTransitionCrossFade, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionCrossFade)
    void onEnter() override;
    // Removes the pictures' layer (no cleanup), then the base's onExit.
    void onExit() override;
    // Nothing: only the layer of pictures shows.
    void draw() override;
};

// The outgoing scene's tiles switch off in random order over the incoming one.
class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene {
    NS_CLASS(CCTransitionTurnOffTiles, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionTurnOffTiles)
    void onEnter() override;
    // Incoming below.
    void sceneOrder() override;
    // The action unchanged.
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// The whole transition splits into three columns that slide apart, the scenes
// change places, and the columns close again.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene {
    NS_CLASS(CCTransitionSplitCols, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionSplitCols)
    void onEnter() override;
    // The split over half the duration.
    virtual CCActionInterval* action();
    // Ease in and out, rate 3.
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionSplitRows : public CCTransitionSplitCols {
    NS_CLASS(CCTransitionSplitRows, CCTransitionSplitCols)
    CC_TRANSITION_FACTORY(CCTransitionSplitRows)
    CCActionInterval* action() override;
};

// The outgoing scene's tiles shrink away in a sweep towards the top right,
// uncovering the incoming scene below.
class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene {
    NS_CLASS(CCTransitionFadeTR, CCTransitionScene)
    CC_TRANSITION_FACTORY(CCTransitionFadeTR)
    void onEnter() override;
    // Incoming below.
    void sceneOrder() override;
    // The tile fade of the grid size over the whole duration.
    virtual CCActionInterval* actionWithSize(ccGridSize size);
    // The action unchanged.
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionFadeBL : public CCTransitionFadeTR {
    NS_CLASS(CCTransitionFadeBL, CCTransitionFadeTR)
    CC_TRANSITION_FACTORY(CCTransitionFadeBL)
    CCActionInterval* actionWithSize(ccGridSize size) override;
};

class CCTransitionFadeUp : public CCTransitionFadeTR {
    NS_CLASS(CCTransitionFadeUp, CCTransitionFadeTR)
    CC_TRANSITION_FACTORY(CCTransitionFadeUp)
    CCActionInterval* actionWithSize(ccGridSize size) override;
};

class CCTransitionFadeDown : public CCTransitionFadeTR {
    NS_CLASS(CCTransitionFadeDown, CCTransitionFadeTR)
    CC_TRANSITION_FACTORY(CCTransitionFadeDown)
    CCActionInterval* actionWithSize(ccGridSize size) override;
};

// The tile transitions' grid: 12 rows, as many square-ish columns as the
// window's aspect gives (18 x 12 for 480 x 320).
ccGridSize ccTransitionTileGridSize();
