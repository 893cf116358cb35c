#pragma once
// The tree the bird sits in before a run; it scrolls away with the world and
// stays hidden once it has left the screen, until the next reset.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "CCSprite.h"


class Tree : public NSObject {
    NS_CLASS(Tree, NSObject)

    bool init() override;
    ~Tree() override;

    void tick(float dt);
    void reset();
    void show(bool on);

    CCSprite* sprite() const { return sprite_.get(); }
    bool isShown() const { return show_; }

private:
    Ref<CCSprite> sprite_;
    bool show_ = false;
};
