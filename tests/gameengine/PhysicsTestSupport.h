#pragma once
// A fixture for the physics tests: the replaceable device and frame lookups
// back at their defaults after each test, and objects owned by the test.
#include <gtest/gtest.h>

#include "Foundation/Ref.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"

class PhysicsTest : public testing::Test {
protected:
    void TearDown() override {
        GameEnginePhysicWorld::setSlowDeviceQuery(nullptr);
        GameEnginePhysicObject::setDebrisFrameSource(nullptr);
    }

    // An object only the test holds: dropping the Ref frees it.
    static Ref<GameEnginePhysicObject> makeObject() {
        return Ref<GameEnginePhysicObject>::adopt(
            NSMake<GameEnginePhysicObject>([](GameEnginePhysicObject* o) { return o->init(); }));
    }
};
