#pragma once
// The flock of decorative birds, one per bird kind, fluttering up from the
// bottom of the screen behind the menus.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class Nest : public NSObject {
    NS_CLASS(Nest, NSObject)

    bool init() override;
    void createBirds();
    // Takes the birds' sprites off the sprite sheet, or puts them back.
    void show(bool on);
    void tick(float dt);

    CCArray* birds() const { return birds_.get(); }
    bool isShowing() const { return isShowing_; }

private:
    Ref<CCArray> birds_;
    bool isShowing_ = true;
};
