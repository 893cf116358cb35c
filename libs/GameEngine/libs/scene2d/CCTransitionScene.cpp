#include "CCTransitionScene.h"

#include "CCDirector.h"
#include "Foundation/NSException.h"
#include "Platforms/CCTouchDispatcher.h"

NS_IMPLEMENT_CLASS(CCTransitionScene, CCScene,
    cls.method("setNewScene:", &CCTransitionScene::setNewScene);
    cls.method("finish", &CCTransitionScene::finish);
)

CCTransitionScene* CCTransitionScene::transitionWithDuration(float duration, CCScene* scene) {
    return NSMakeAutoreleased<CCTransitionScene>(
        [&](CCTransitionScene* t) { return t->initWithDuration(duration, scene); });
}

bool CCTransitionScene::initWithDuration(float duration, CCScene* scene) {
    NSAssert(scene != nullptr, "Argument scene must be non-nil");
    if (!CCScene::init()) return false;
    duration_ = duration;
    inScene_ = scene;
    outScene_ = CCDirector::sharedDirector()->runningScene();
    NSAssert(inScene_.get() != outScene_.get(), "Incoming scene must be different from the outgoing scene");
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(false);
    return true;
}

void CCTransitionScene::draw() {
    if (outScene_) outScene_->visit();
    if (inScene_) inScene_->visit();
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    inScene_->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    if (outScene_) outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    if (sendCleanupToScene_ && outScene_) outScene_->cleanup();
}

void CCTransitionScene::finish() {
    auto reset = [](CCScene* s, bool visible) {
        if (!s) return;
        s->setVisible(visible);
        s->setPosition(CGPointZero);
        s->setScale(1.0f);
        s->setRotation(0.0f);
        s->camera()->restore();
    };
    reset(inScene_.get(), true);
    reset(outScene_.get(), false);
    schedule(sel("setNewScene:"), 0);
}

void CCTransitionScene::setNewScene(float) {
    unschedule(sel("setNewScene:"));
    CCDirector* director = CCDirector::sharedDirector();
    // Whether the outgoing scene gets cleanup() when this transition goes.
    sendCleanupToScene_ = director->sendCleanupToScene();
    director->replaceScene(inScene_.get());
    CCTouchDispatcher::sharedDispatcher()->setDispatchEvents(true);
    if (outScene_) outScene_->setVisible(true);
}
