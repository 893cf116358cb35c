#pragma once
// A test that ends with animations in flight leaves them on the one shared
// animation clock, timed on the test's own manual clock. The next test brings
// a clock of its own, often earlier, against which they seem to have barely
// begun: anything waiting for the screen to rest (the driver's settle) waits
// for them. Fixtures with a manual clock play them out as they tear down.
#include "Foundation/NSClock.h"
#include "QuartzCore/CAAnimationClock.h"

inline void playOutAnimations(NSManualMonotonicClock& clock) {
    for (int i = 0; i < 10 && CAAnimationClock::shared().isAnimating(); ++i) {
        clock.advance(60);
        CAAnimationClock::shared().step();
    }
}
