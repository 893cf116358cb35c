#pragma once
// A piece of side-scrolling scenery showing one sprite frame, kept in a
// manager's pool and reused: active while its sprite is on the default sheet.
// Subclasses place it (activate hooks), move it and deactivate it once it has
// scrolled out (tick).
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

#include "CCSprite.h"

class GameEngineScrollingObject : public NSObject {
    NS_CLASS(GameEngineScrollingObject, NSObject)

    // Autoreleased, inactive, z order 0.
    static GameEngineScrollingObject* scrollingObject();

    // Hooks, empty here.
    virtual void activate() {}
    virtual void activateAt(CGPoint) {}
    virtual void tick(float) {}

    // Shows the cached frame (making the sprite the first time), runs the
    // hook and puts the sprite on the default sheet. An unknown frame is
    // logged and leaves the object as it was.
    void activateWithFrameName(const std::string& name);
    void activateWithFrameName(const std::string& name, CGPoint p);
    // Takes the sprite off its parent, without cleanup, when active.
    void deactivate();
    // Right edge, the sprite being centred on worldPos.x.
    float getWorldEndX() const;

    bool isActive() const { return isActive_; }
    void setIsActive(bool v) { isActive_ = v; }
    CCSprite* sprite() const { return sprite_.get(); }
    void setSprite(CCSprite* s);
    CGPoint worldPos() const { return worldPos_; }
    void setWorldPos(CGPoint p) { worldPos_ = p; }
    CGSize size() const { return size_; }
    int zOrder() const { return zOrder_; }
    void setZOrder(int z) { zOrder_ = z; }

protected:
    CGPoint worldPos_{0, 0};
    Ref<CCSprite> sprite_;
    bool isActive_ = false;
    CGSize size_{0, 0};
    int zOrder_ = 0;

private:
    bool show(const std::string& name);
    void enterSheet();
};
