/*
 * Keeps one shape's collision fixtures together with the body they sit on, so they can be taken
 * off as a group.
 */
#include "GameEngineLandscapePhysicNode.h"

#include "GameEnginePhysicObject.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapePhysicNode, NSObject)

GameEngineLandscapePhysicNode* GameEngineLandscapePhysicNode::physicNode() {
    return NSMakeAutoreleased<GameEngineLandscapePhysicNode>([](GameEngineLandscapePhysicNode* n) { return n->init(); });
}

void GameEngineLandscapePhysicNode::setBody(GameEnginePhysicObject* b) { body_ = b; }

GameEngineLandscapePhysicNode::~GameEngineLandscapePhysicNode() {
    // body_ is released after this block ends, so the body still exists for these calls.
    if (!removeBodyOnDestroy_ && removeFixturesOnDestroy_ && body_)
        for (b2Fixture* f : fixtures_) body_->destroyFixture(f);
    fixtures_.clear();
}
