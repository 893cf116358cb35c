/*
 * Holds two scenes side by side and hands the screen from one to the other. initWithDuration takes
 * the director's running scene as the outgoing one and shuts touches off; a subclass's onEnter
 * starts the effect, which calls finish at its end. That schedules setNewScene, which makes the
 * incoming scene the director's own and turns touches back on. finishAtOnce is the short way out
 * when another change cuts in. The outgoing scene may be null throughout, the incoming one may
 * not.
 */
#include "CCTransitionScene.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLayerColor.h"
#include "Foundation/NSException.h"
#include "Platforms/CCTouchDispatcher.h"

NS_IMPLEMENT_CLASS(CCTransitionScene, CCScene,
    cls.method("setNewScene:", &CCTransitionScene::setNewScene);
    cls.method("finish", &CCTransitionScene::finish);
    cls.method("hideOutShowIn", &CCTransitionScene::hideOutShowIn);
)
NS_IMPLEMENT_CLASS(CCTransitionSceneOriented, CCTransitionScene)
NS_IMPLEMENT_CLASS(CCTransitionFade, CCTransitionScene)

bool CCTransitionScene::initWithDuration(float duration, CCScene* scene) {
    NSAssert(scene != nullptr, "Argument scene must be non-nil");
    if (!CCScene::init()) return false;
    duration_ = duration;
    inScene_ = scene;
    outScene_ = CCDirector::sharedDirector()->runningScene();
    NSAssert(inScene_.get() != outScene_.get(), "Incoming scene must be different from the outgoing scene");
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(false);
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder() { inSceneOnTop_ = true; }

void CCTransitionScene::draw() {
    CCScene* first = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    CCScene* second = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    if (first) first->visit();
    if (second) second->visit();
}

void CCTransitionScene::hideOutShowIn() {
    inScene_->setVisible(true);
    if (outScene_) outScene_->setVisible(false);
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    // Whether this change was a replace: kept for an end forced by a later change.
    if (CCDirector* director = CCDirector::sharedDirector()) sendCleanupToScene_ = director->sendCleanupToScene();
    inScene_->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    if (outScene_) outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    // Without the flag, as when the new scene was pushed over the old one, the outgoing scene
    // keeps its actions and timers for its return.
    if (sendCleanupToScene_ && outScene_) outScene_->cleanup();
}

namespace {
// Puts a scene back to its resting state after an effect has moved, scaled or turned it or shifted
// its camera; null is let through for an absent outgoing scene.
void resetScene(CCScene* s, bool visible) {
    if (!s) return;
    s->setVisible(visible);
    s->setPosition(CGPointZero);
    s->setScale(1.0f);
    s->setRotation(0.0f);
    s->camera()->restore();
}
}  // namespace

void CCTransitionScene::finish() {
    resetScene(inScene_.get(), true);
    resetScene(outScene_.get(), false);
    // Effects call finish from inside a running action sequence; the timer moves the scene switch
    // out to a later scheduler tick.
    schedule(sel("setNewScene:"), 0);
}

void CCTransitionScene::finishAtOnce() {
    resetScene(inScene_.get(), true);
    resetScene(outScene_.get(), true);
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);
}

void CCTransitionScene::setNewScene(float) {
    unschedule(sel("setNewScene:"));
    CCDirector* director = CCDirector::sharedDirector();
    // Another scene was asked for meanwhile: it wins, and the director ends
    // this transition on the way to it.
    if (director->nextScene() && director->nextScene() != this) return;
    // Whether the outgoing scene gets cleanup() when this transition goes.
    sendCleanupToScene_ = director->sendCleanupToScene();
    // The flag above is read first because replaceScene is itself a scene change and can alter it.
    director->replaceScene(inScene_.get());
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);
    // finish hid it; whoever still holds the scene and runs it again should find it visible.
    if (outScene_) outScene_->setVisible(true);
}

// --- oriented -------------------------------------------------------------------------------------

bool CCTransitionSceneOriented::initWithDuration(float duration, CCScene* scene, int orientation) {
    if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
    // Set only once the base is done, so a sceneOrder override run in there still sees
    // orientation_ as 0.
    orientation_ = orientation;
    return true;
}

// --- fade -----------------------------------------------------------------------------------------

CCTransitionFade* CCTransitionFade::transitionWithDuration(float duration, CCScene* scene, ccColor3B color) {
    return NSMakeAutoreleased<CCTransitionFade>(
        [&](CCTransitionFade* t) { return t->initWithDuration(duration, scene, color); });
}

bool CCTransitionFade::initWithDuration(float duration, CCScene* scene) {
    return initWithDuration(duration, scene, ccColor3B{0, 0, 0});
}

bool CCTransitionFade::initWithDuration(float duration, CCScene* scene, ccColor3B color) {
    // The qualified name matters: a plain two-argument call would pick this class's override,
    // which calls back here without end.
    if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
    color_ = ccColor4B{color.r, color.g, color.b, 0};
    return true;
}

void CCTransitionFade::onEnter() {
    CCTransitionScene::onEnter();
    CCLayerColor* layer = CCLayerColor::layerWithColor(color_);
    inScene_->setVisible(false);
    addChild(layer, 2, kSceneFade);
    CCNode* f = getChildByTag(kSceneFade);
    // With a duration of 1.2 the colour fades in for 0.6, the scenes are swapped while it is
    // opaque, and it fades out for 0.6.
    f->runAction(CCSequence::actions(CCFadeIn::actionWithDuration(duration_ / 2),
                                     CCCallFunc::actionWithTarget(this, sel("hideOutShowIn")),
                                     CCFadeOut::actionWithDuration(duration_ / 2),
                                     CCCallFunc::actionWithTarget(this, sel("finish"))));
}

void CCTransitionFade::onExit() {
    CCTransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}
