#pragma once
// What a physics object's delegate may hear of its object's contacts. A
// delegate that does not derive from this hears nothing.
class GameEnginePhysicObject;
class b2Contact;

class GameEnginePhysicObjectDelegate {
public:
    virtual ~GameEnginePhysicObjectDelegate() = default;
    // A contact of `object` began with `other` (nullptr for a body that is no
    // object's).
    virtual void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) = 0;
};
