/*
 * Plays a page curl between two scenes with a 3D grid action. The direction decides which scene
 * sceneOrder puts on top, and onEnter runs the turn on that same scene: the outgoing one forwards,
 * the incoming one backwards. Both ways end in finish, which hands over to the base class.
 */
#include "CCTransitionPageTurn.h"

#include "CCActionGrid.h"
#include "CCActionGrid3D.h"
#include "CCActionInstant.h"
#include "CCDirector.h"

NS_IMPLEMENT_CLASS(CCTransitionPageTurn, CCTransitionScene)

CCTransitionPageTurn* CCTransitionPageTurn::transitionWithDuration(float duration, CCScene* scene, bool backwards) {
    return NSMakeAutoreleased<CCTransitionPageTurn>(
        [&](CCTransitionPageTurn* t) { return t->initWithDuration(duration, scene, backwards); });
}

bool CCTransitionPageTurn::initWithDuration(float duration, CCScene* scene, bool backwards) {
    back_ = backwards;
    return CCTransitionScene::initWithDuration(duration, scene);
}

void CCTransitionPageTurn::sceneOrder() { inSceneOnTop_ = back_; }

CCActionInterval* CCTransitionPageTurn::actionWithSize(ccGridSize size) {
    CCActionInterval* turn = CCPageTurn3D::actionWithSize(size, duration_);
    if (back_) return CCReverseTime::actionWithAction(turn);
    return turn;
}

void CCTransitionPageTurn::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = CCDirector::sharedDirector()->winSize();
    // A square window counts as portrait.
    const ccGridSize size = s.width > s.height ? ccg(16, 12) : ccg(12, 16);
    CCActionInterval* action = actionWithSize(size);
    CCCallFunc* finish = CCCallFunc::actionWithTarget(this, sel("finish"));
    if (!back_) {
        // Without an outgoing scene there is no page to turn, so the transition itself waits out
        // the duration and still reaches finish.
        if (outScene_) outScene_->runAction(CCSequence::actions(action, finish, CCStopGrid::action()));
        else runAction(CCSequence::actions(CCDelayTime::actionWithDuration(duration_), finish));
    } else {
        // CCShow brings it back as the turn starts; until then it must not appear lying flat.
        inScene_->setVisible(false);
        inScene_->runAction(CCSequence::actions(CCShow::action(), action, finish, CCStopGrid::action()));
    }
}
