#pragma once
// A scripted touch source for tests and demos: a text file of lines
//     frame phase id x y
// where frame counts presented frames from 0, phase is began, moved, ended or
// cancelled (or b, m, e, c), id names a finger, and x, y are landscape points
// with y up, as the game sees them (GL points). Blank lines and lines starting
// with '#' are skipped. The events of frame N are delivered before frame N is
// drawn; with the fixed-step clock the same script gives the same run.
#include <string>
#include <unordered_set>
#include <vector>

#include "Foundation/CGGeometry.h"

class UITouchInput;

class UITouchScript {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Event {
        long frame;
        Phase phase;
        long finger;
        CGPoint point;  // landscape, y up
    };

    // Parses the text; false with an error naming the line when it is malformed
    // (a line out of frame order, an unknown phase, a missing or extra field).
    bool parse(const std::string& text, std::string* error);
    bool load(const std::string& path, std::string* error);

    // Delivers every event whose frame is at most `frame` and not yet delivered.
    // Events for fingers that are not down (moves, ends) or already down (a
    // second began) are dropped.
    void deliverUpTo(long frame, UITouchInput& input, double time);

    bool finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& events() const { return events_; }

    // Landscape GL point (y up) to the window's portrait point. The view is as
    // wide in portrait as the landscape screen is high, so this is a swap.
    static CGPoint windowPointForLandscape(CGPoint p) { return CGPointMake(p.y, p.x); }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::unordered_set<long> down_;
};
