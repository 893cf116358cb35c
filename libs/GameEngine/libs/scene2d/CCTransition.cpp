/*
 * Sets up the start state of two scenes and runs the actions that swap them, as each transition's
 * onEnter. Exactly one of the sequences started carries the call to finish, placed after the
 * effect's last timed step. Where the incoming scene or the transition itself carries it, a
 * missing outgoing scene just drops its half; where the outgoing scene would carry it,
 * runOnOutScene supplies a wait instead. Families share one onEnter and differ in small overrides
 * for start position, movement, drawing order or tile effect.
 */
#include "CCTransition.h"

#include "CCActionCamera.h"
#include "CCActionEase.h"
#include "CCActionGrid.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionTiledGrid.h"
#include "CCDirector.h"
#include "CCLayerColor.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCTransitionRotoZoom, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionJumpZoom, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionMoveInL, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionMoveInR, CCTransitionMoveInL)
NS_IMPLEMENT_CLASS(CCTransitionMoveInT, CCTransitionMoveInL)
NS_IMPLEMENT_CLASS(CCTransitionMoveInB, CCTransitionMoveInL)
NS_IMPLEMENT_CLASS(CCTransitionSlideInL, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionSlideInR, CCTransitionSlideInL)
NS_IMPLEMENT_CLASS(CCTransitionSlideInB, CCTransitionSlideInL)
NS_IMPLEMENT_CLASS(CCTransitionSlideInT, CCTransitionSlideInL)
NS_IMPLEMENT_CLASS(CCTransitionShrinkGrow, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionFlipX, CCTransitionSceneOriented)
NS_IMPLEMENT_CLASS(CCTransitionFlipY, CCTransitionSceneOriented)
NS_IMPLEMENT_CLASS(CCTransitionFlipAngular, CCTransitionSceneOriented)
NS_IMPLEMENT_CLASS(CCTransitionZoomFlipX, CCTransitionSceneOriented)
NS_IMPLEMENT_CLASS(CCTransitionZoomFlipY, CCTransitionSceneOriented)
NS_IMPLEMENT_CLASS(CCTransitionZoomFlipAngular, CCTransitionSceneOriented)
NS_IMPLEMENT_CLASS(CCTransitionCrossFade, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionTurnOffTiles, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionSplitCols, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionSplitRows, CCTransitionSplitCols)
NS_IMPLEMENT_CLASS(CCTransitionFadeTR, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionFadeBL, CCTransitionFadeTR)
NS_IMPLEMENT_CLASS(CCTransitionFadeUp, CCTransitionFadeTR)
NS_IMPLEMENT_CLASS(CCTransitionFadeDown, CCTransitionFadeTR)

namespace {

CGSize winSize() { return CCDirector::sharedDirector()->winSize(); }

CCCallFunc* finishCall(CCTransitionScene* t) { return CCCallFunc::actionWithTarget(t, sel("finish")); }

// What the outgoing scene runs; without one the transition itself waits as
// long and then finishes, so that it never hangs.
void runOnOutScene(CCTransitionScene* t, CCFiniteTimeAction* action) {
    // The action given here normally ends in its own finish call; when it is dropped, that call
    // goes with it, so the replacement needs a new one.
    if (CCScene* out = t->outScene()) out->runAction(action);
    else t->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(action->duration()), finishCall(t)));
}

// The flips' angles: the first case turns in from 270 degrees by +90.
struct FlipAngles {
    float inAngleZ, inDeltaZ, outAngleZ, outDeltaZ;
};
// Both halves turn the same way. In the first case the outgoing scene goes from 0 to 90 and the
// incoming one from 270 to 360; in the second they go from 0 to -90 and from 90 to 0. The change
// of scenes thus falls where both stand edge-on.
FlipAngles flipAngles(bool firstCase) {
    FlipAngles a{};
    if (firstCase) {
        a.inAngleZ = 270;
        a.inDeltaZ = 90;
    } else {
        a.inAngleZ = 90;
        a.inDeltaZ = -90;
    }
    a.outAngleZ = 0;
    a.outDeltaZ = a.inDeltaZ;
    return a;
}

// Runs both halves of a flip, each d / 2 long. With d = 2 the outgoing scene turns during the
// first second and hides; the incoming one waits that second, shows, turns in during the next and
// calls finish.
void runFlip(CCTransitionSceneOriented* t, bool firstCase, float angleXIn, float angleXOut, bool zoom,
             bool extraShow) {
    const float d = t->duration();
    const FlipAngles a = flipAngles(firstCase);
    CCScene* in = t->inScene();
    // Hidden until its half begins, or it would be seen while it waits.
    in->setVisible(false);
    CCOrbitCamera* inOrbit = CCOrbitCamera::actionWithDuration(d / 2, 1, 0, a.inAngleZ, a.inDeltaZ, angleXIn, 0);
    CCOrbitCamera* outOrbit =
        CCOrbitCamera::actionWithDuration(d / 2, 1, 0, a.outAngleZ, a.outDeltaZ, angleXOut, 0);
    CCFiniteTimeAction* inAction;
    CCFiniteTimeAction* outAction;
    if (zoom) {
        // Show takes no time, so inside the spawn it makes the scene visible as the turn and the
        // growth begin.
        CCFiniteTimeAction* grow = CCSpawn::actions(inOrbit, CCScaleTo::actionWithDuration(d / 2, 1), CCShow::action());
        inAction = extraShow ? CCSequence::actions(CCDelayTime::actionWithDuration(d / 2), grow, CCShow::action(),
                                                   finishCall(t))
                             : CCSequence::actions(CCDelayTime::actionWithDuration(d / 2), grow, finishCall(t));
        outAction = CCSequence::actions(CCSpawn::actions(outOrbit, CCScaleTo::actionWithDuration(d / 2, 0.5f)),
                                        CCHide::action(), CCDelayTime::actionWithDuration(d / 2));
        // CCScaleTo names only the end size, so the start at half size has to be set here for the
        // scene to grow from 0.5 to 1.
        in->setScale(0.5f);
    } else {
        inAction = CCSequence::actions(CCDelayTime::actionWithDuration(d / 2), CCShow::action(), inOrbit,
                                       finishCall(t));
        outAction =
            CCSequence::actions(outOrbit, CCHide::action(), CCDelayTime::actionWithDuration(d / 2));
    }
    in->runAction(inAction);
    // The outgoing half has no finish call: without an outgoing scene it is simply not run.
    if (CCScene* out = t->outScene()) out->runAction(outAction);
}

}  // namespace

// The column count is cut to a whole number: a 568 x 320 window gives 12 * 1.775 = 21.3, so 21
// columns.
ccGridSize ccTransitionTileGridSize() {
    const CGSize s = winSize();
    return ccg(static_cast<int>(12.0f * (s.width / s.height)), 12);
}

// --- rotate and zoom ---------------------------------------------------------------------------

void CCTransitionRotoZoom::onEnter() {
    CCTransitionScene::onEnter();
    // The reversed action multiplies the scale by 1 / 0.001, so the scene must start at 0.001 to
    // end at 1. A start at 0 could never grow by multiplying.
    inScene_->setScale(0.001f);
    if (outScene_) outScene_->setScale(1.0f);
    inScene_->setAnchorPoint(ccp(0.5f, 0.5f));
    if (outScene_) outScene_->setAnchorPoint(ccp(0.5f, 0.5f));
    CCFiniteTimeAction* rotozoom = CCSequence::actions(
        CCSpawn::actions(CCScaleBy::actionWithDuration(duration_ / 2, 0.001f),
                         CCRotateBy::actionWithDuration(duration_ / 2, 360 * 2)),
        CCDelayTime::actionWithDuration(duration_ / 2));
    // The incoming half finishes: the outgoing half only runs when there is one.
    if (outScene_) outScene_->runAction(rotozoom);
    // Reversing the sequence also puts its delay first. With a duration of 2 the outgoing scene
    // spins away during the first second, and the incoming one waits that long before it spins in.
    inScene_->runAction(CCSequence::actions(rotozoom->reverse(), finishCall(this)));
}

void CCTransitionJumpZoom::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = winSize();
    // Starts small and one window to the right; the jump brings it to x = 0 and scaleIn then to
    // full size.
    inScene_->setScale(0.5f);
    inScene_->setPosition(ccp(s.width, 0));
    inScene_->setAnchorPoint(ccp(0.5f, 0.5f));
    if (outScene_) outScene_->setAnchorPoint(ccp(0.5f, 0.5f));
    // In a 480-wide window this moves 480 to the left in two hops, each 120 high. The same object
    // goes into both sequences: it is due in the second quarter for the outgoing scene and in the
    // third for the incoming one, so its two uses do not overlap.
    CCJumpBy* jump = CCJumpBy::actionWithDuration(duration_ / 4, ccp(-s.width, 0), s.width / 4, 2);
    CCScaleTo* scaleIn = CCScaleTo::actionWithDuration(duration_ / 4, 1.0f);
    CCScaleTo* scaleOut = CCScaleTo::actionWithDuration(duration_ / 4, 0.5f);
    CCFiniteTimeAction* jumpZoomOut = CCSequence::actions(scaleOut, jump);
    CCFiniteTimeAction* jumpZoomIn = CCSequence::actions(jump, scaleIn);
    // The wait covers the two quarters in which the outgoing scene shrinks and jumps away.
    CCFiniteTimeAction* delay = CCDelayTime::actionWithDuration(duration_ / 2);
    if (outScene_) outScene_->runAction(jumpZoomOut);
    inScene_->runAction(CCSequence::actions(delay, jumpZoomIn, finishCall(this)));
}

// --- move in -------------------------------------------------------------------------------------

void CCTransitionMoveInL::onEnter() {
    CCTransitionScene::onEnter();
    // Must come before the move starts, since the action gives only the destination. The outgoing
    // scene is left where it is.
    initScenes();
    inScene_->runAction(CCSequence::actions(easeActionWithAction(action()), finishCall(this)));
}

void CCTransitionMoveInL::initScenes() { inScene_->setPosition(ccp(-winSize().width, 0)); }
// The destination is absolute, so the variants for the other sides change only the start position
// and inherit this move.
CCActionInterval* CCTransitionMoveInL::action() { return CCMoveTo::actionWithDuration(duration_, CGPointZero); }
CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}
void CCTransitionMoveInR::initScenes() { inScene_->setPosition(ccp(winSize().width, 0)); }
void CCTransitionMoveInT::initScenes() { inScene_->setPosition(ccp(0, winSize().height)); }
void CCTransitionMoveInB::initScenes() { inScene_->setPosition(ccp(0, -winSize().height)); }

// --- slide in ------------------------------------------------------------------------------------

// Half a point short of the window, so that no seam opens between the scenes.
constexpr float kSlideInAdjust = 0.5f;

void CCTransitionSlideInL::onEnter() {
    CCTransitionScene::onEnter();
    initScenes();
    // Both scenes move at the same time, so each needs an action object of its own.
    CCActionInterval* in = action();
    CCActionInterval* out = action();
    inScene_->runAction(easeActionWithAction(in));
    runOnOutScene(this, CCSequence::actions(easeActionWithAction(out), finishCall(this)));
}

void CCTransitionSlideInL::sceneOrder() { inSceneOnTop_ = false; }
// The start position and the move must cancel out. In a 480-wide window the incoming scene goes
// from -479.5 to 0 while the outgoing one goes from 0 to 479.5. Since the move is relative, each
// side overrides both methods as a pair.
void CCTransitionSlideInL::initScenes() { inScene_->setPosition(ccp(-(winSize().width - kSlideInAdjust), 0)); }
CCActionInterval* CCTransitionSlideInL::action() {
    return CCMoveBy::actionWithDuration(duration_, ccp(winSize().width - kSlideInAdjust, 0));
}
CCActionInterval* CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

void CCTransitionSlideInR::sceneOrder() { inSceneOnTop_ = true; }
void CCTransitionSlideInR::initScenes() { inScene_->setPosition(ccp(winSize().width - kSlideInAdjust, 0)); }
CCActionInterval* CCTransitionSlideInR::action() {
    return CCMoveBy::actionWithDuration(duration_, ccp(-(winSize().width - kSlideInAdjust), 0));
}

void CCTransitionSlideInT::sceneOrder() { inSceneOnTop_ = false; }
// In a 320-high window the incoming scene starts at 319.5 and moves down by 319.5, pushing the
// outgoing one below the bottom edge.
void CCTransitionSlideInT::initScenes() { inScene_->setPosition(ccp(0, winSize().height - kSlideInAdjust)); }
CCActionInterval* CCTransitionSlideInT::action() {
    return CCMoveBy::actionWithDuration(duration_, ccp(0, -(winSize().height - kSlideInAdjust)));
}

void CCTransitionSlideInB::sceneOrder() { inSceneOnTop_ = true; }
void CCTransitionSlideInB::initScenes() { inScene_->setPosition(ccp(0, -(winSize().height - kSlideInAdjust))); }
CCActionInterval* CCTransitionSlideInB::action() {
    return CCMoveBy::actionWithDuration(duration_, ccp(0, winSize().height - kSlideInAdjust));
}

// --- shrink and grow -----------------------------------------------------------------------------

void CCTransitionShrinkGrow::onEnter() {
    CCTransitionScene::onEnter();
    inScene_->setScale(0.001f);
    // Scaling works about the anchor point, so the two anchors decide where each scene grows from
    // or shrinks to. Both run over the whole duration, and the outgoing one carries the finish
    // call.
    inScene_->setAnchorPoint(ccp(2 / 3.0f, 0.5f));
    if (outScene_) {
        outScene_->setScale(1.0f);
        outScene_->setAnchorPoint(ccp(1 / 3.0f, 0.5f));
    }
    inScene_->runAction(easeActionWithAction(CCScaleTo::actionWithDuration(duration_, 1.0f)));
    runOnOutScene(this, CCSequence::actions(easeActionWithAction(CCScaleTo::actionWithDuration(duration_, 0.01f)),
                                            finishCall(this)));
}

CCActionInterval* CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// --- flips -----------------------------------------------------------------------------------------

void CCTransitionFlipX::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // Orientation 1 picks the turn by +90 degrees, other values the turn by -90. Both cameras keep
    // an X angle of 0.
    runFlip(this, orientation_ == 1, 0, 0, false, false);
}

void CCTransitionFlipY::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // The test is the other way round from the X flip: here orientation 0 picks the turn by +90.
    // The X angle of 90 on both halves is what makes this a different flip.
    runFlip(this, orientation_ == 0, 90, 90, false, false);
}

void CCTransitionFlipAngular::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // The opposite signs tilt the incoming and outgoing orbits to opposite sides.
    runFlip(this, orientation_ == 1, -45, 45, false, false);
}

void CCTransitionZoomFlipX::onEnter() {
    CCTransitionSceneOriented::onEnter();
    runFlip(this, orientation_ == 1, 0, 0, true, false);
}

void CCTransitionZoomFlipY::onEnter() {
    CCTransitionSceneOriented::onEnter();
    runFlip(this, orientation_ == 0, 90, 90, true, false);
}

void CCTransitionZoomFlipAngular::onEnter() {
    CCTransitionSceneOriented::onEnter();
    // The last argument adds a second show just before finish; the timing stays the same, as a
    // show takes no time.
    runFlip(this, orientation_ == 1, -45, 45, true, true);
}

// --- cross-fade ------------------------------------------------------------------------------------

namespace {
// A window-sized picture of the scene (nothing drawn into it for nil).
CCRenderTexture* snapshot(CCScene* scene) {
    const CGSize s = winSize();
    CCRenderTexture* texture =
        CCRenderTexture::renderTextureWithWidth(static_cast<int>(s.width), static_cast<int>(s.height));
    // Centre anchors and a position at half the window size lay the picture over the place the
    // scene had.
    texture->sprite()->setAnchorPoint(ccp(0.5f, 0.5f));
    texture->setPosition(ccp(s.width / 2, s.height / 2));
    texture->setAnchorPoint(ccp(0.5f, 0.5f));
    // What is visited between begin and end is drawn into the texture instead of the window, so
    // both calls must enclose the visit.
    texture->begin();
    if (scene) scene->visit();
    texture->end();
    return texture;
}
}  // namespace

// The fade works on two still pictures, so changes in the scenes after this point do not show. The
// incoming picture is added first and lies below; the outgoing one covers it and loses its opacity
// over the duration.
void CCTransitionCrossFade::onEnter() {
    CCTransitionScene::onEnter();
    CCLayerColor* layer = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0));
    CCRenderTexture* inTexture = snapshot(inScene_.get());
    CCRenderTexture* outTexture = snapshot(outScene_.get());
    // The incoming picture is added to what lies under it. The outgoing one is mixed by its alpha:
    // at opacity 255 an opaque picture hides the incoming one, at 128 each gives about half, at 0
    // only the incoming one is left.
    inTexture->sprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);
    outTexture->sprite()->runAction(CCSequence::actions(CCFadeTo::actionWithDuration(duration_, 0),
                                                        CCCallFunc::actionWithTarget(this, sel("hideOutShowIn")),
                                                        finishCall(this)));
    // The tag is how onExit finds the layer again.
    addChild(layer, 2, kSceneFade);
}

void CCTransitionCrossFade::onExit() {
    removeChildByTag(kSceneFade, false);
    CCTransitionScene::onExit();
}

void CCTransitionCrossFade::draw() {}

// --- tiles -----------------------------------------------------------------------------------------

void CCTransitionTurnOffTiles::onEnter() {
    CCTransitionScene::onEnter();
    CCActionInterval* toff = CCTurnOffTiles::actionWithSize(ccTransitionTileGridSize(), duration_);
    // The grid belongs to the scene that runs the tile action, so the stop sits in the same
    // sequence. Without an outgoing scene neither runs, and the wait needs no stop.
    runOnOutScene(this,
                  CCSequence::actions(easeActionWithAction(toff), finishCall(this), CCStopGrid::action()));
}

// The incoming scene has to lie below, or the tiles switching off would uncover nothing new.
void CCTransitionTurnOffTiles::sceneOrder() { inSceneOnTop_ = false; }
CCActionInterval* CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval* action) { return action; }

void CCTransitionSplitCols::onEnter() {
    CCTransitionScene::onEnter();
    // Only the outgoing scene may show while the columns part; the call in the middle of the
    // sequence exchanges the two.
    inScene_->setVisible(false);
    CCActionInterval* split = action();
    // The split and its reverse take half the duration each. With a duration of 2 the scenes
    // change places after one second, when the columns are fully apart. The easing is even about
    // the middle and leaves that moment where it is.
    CCSequence* seq = CCSequence::actions(split, CCCallFunc::actionWithTarget(this, sel("hideOutShowIn")),
                                                  split->reverse());
    // Runs on the transition itself, not on a scene, so whichever scene is visible gets split. It
    // also means that finish is reached without an outgoing scene.
    runAction(CCSequence::actions(easeActionWithAction(seq), finishCall(this),
                                  CCStopGrid::action()));
}

CCActionInterval* CCTransitionSplitCols::action() { return CCSplitCols::actionWithCols(3, duration_ / 2.0f); }
CCActionInterval* CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action) {
    return CCEaseInOut::actionWithAction(action, 3.0f);
}
CCActionInterval* CCTransitionSplitRows::action() { return CCSplitRows::actionWithRows(3, duration_ / 2.0f); }

void CCTransitionFadeTR::onEnter() {
    CCTransitionScene::onEnter();
    // The one step the variants replace: each supplies another tile action, while drawing order,
    // easing and the finish call stay as they are here.
    CCActionInterval* action = actionWithSize(ccTransitionTileGridSize());
    runOnOutScene(this,
                  CCSequence::actions(easeActionWithAction(action), finishCall(this), CCStopGrid::action()));
}

void CCTransitionFadeTR::sceneOrder() { inSceneOnTop_ = false; }
CCActionInterval* CCTransitionFadeTR::actionWithSize(ccGridSize size) {
    return CCFadeOutTRTiles::actionWithSize(size, duration_);
}
CCActionInterval* CCTransitionFadeTR::easeActionWithAction(CCActionInterval* action) { return action; }
// Must last the whole duration like the action it replaces, because finish follows as soon as it
// ends.
CCActionInterval* CCTransitionFadeBL::actionWithSize(ccGridSize size) {
    return CCFadeOutBLTiles::actionWithSize(size, duration_);
}
CCActionInterval* CCTransitionFadeUp::actionWithSize(ccGridSize size) {
    return CCFadeOutUpTiles::actionWithSize(size, duration_);
}
CCActionInterval* CCTransitionFadeDown::actionWithSize(ccGridSize size) {
    return CCFadeOutDownTiles::actionWithSize(size, duration_);
}
