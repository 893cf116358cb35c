#pragma once
// Steers the play layer like a player: holds a finger on the right half while
// the bird is below the middle of the opening at the next spike. Used by the
// game tests' review frames and the run benchmark.
#include "Bird.h"
#include "CCDirector.h"
#include "Foundation/Ref.h"
#include "LrGame.h"
#include "Spike.h"
#include "SpikeManager.h"
#include "Support/CCArray.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

namespace gametest {

class Pilot {
public:
    explicit Pilot(LrGame* game) : game_(game) {}

    // Touches (or lets go) before the frame's step.
    void step() {
        Bird* bird = Bird::Instance();
        float target = 160;
        CCArray* spikes = SpikeManager::Instance()->spikes();
        for (unsigned i = 0; i < spikes->count(); ++i) {
            auto* spike = static_cast<Spike*>(spikes->objectAtIndex(i));
            if (spike->getScreenX() < 40 || spike->exploded()) continue;
            target = spike->spikeType() == 0 ? (320 - spike->length()) / 2 : (spike->length() + 320) / 2;
            break;
        }
        const bool hold = bird->getScreenPosition().y + bird->speedY() * 4 < target;
        if (hold && !touch_) {
            touch_ = NSCreate<UITouch>();
            touch_->placeAt(CCDirector::sharedDirector()->convertToUI(CGPointMake(400, 160)));
            game_->ccTouchesBegan(UITouchSet::setWithObject(touch_.get()), nullptr);
        } else if (!hold && touch_) {
            game_->ccTouchesEnded(UITouchSet::setWithObject(touch_.get()), nullptr);
            touch_ = nullptr;
        }
    }

private:
    LrGame* game_;
    Ref<UITouch> touch_;
};

}  // namespace gametest
