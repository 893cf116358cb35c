#pragma once
// The collision edges of a landscape shape on a physics object's body.
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class b2Fixture;
class GameEnginePhysicObject;

class GameEngineLandscapePhysicNode : public NSObject {
    NS_CLASS(GameEngineLandscapePhysicNode, NSObject)

    // Autoreleased, empty, both flags set.
    static GameEngineLandscapePhysicNode* physicNode();

    GameEnginePhysicObject* body() const { return body_.get(); }
    void setBody(GameEnginePhysicObject* b);
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
    int fixtureCount() const { return static_cast<int>(fixtures_.size()); }
    void addFixture(b2Fixture* f) { fixtures_.push_back(f); }
    bool removeFixturesOnDestroy() const { return removeFixturesOnDestroy_; }
    void setRemoveFixturesOnDestroy(bool v) { removeFixturesOnDestroy_ = v; }
    bool removeBodyOnDestroy() const { return removeBodyOnDestroy_; }
    void setRemoveBodyOnDestroy(bool v) { removeBodyOnDestroy_ = v; }

protected:
    // Takes the edges off a body that stays (removeBodyOnDestroy off,
    // removeFixturesOnDestroy on); otherwise leaves the body alone.
    ~GameEngineLandscapePhysicNode() override;

private:
    Ref<GameEnginePhysicObject> body_;
    std::vector<b2Fixture*> fixtures_;
    bool removeFixturesOnDestroy_ = true;
    bool removeBodyOnDestroy_ = true;
};
