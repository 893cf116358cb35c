#pragma once
// Where CACurrentMediaTime reads its seconds: NSClock::monotonic unless a
// source is set. The fixed-step display sets one so that animations move by
// its frames and a headless run repeats picture for picture.
#include <functional>

// An empty function restores NSClock::monotonic.
void CASetMediaTimeSource(std::function<double()> source);
