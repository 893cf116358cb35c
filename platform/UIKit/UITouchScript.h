#pragma once
// A scripted touch source for tests and demos: a text file of lines
//     frame phase id x y
// where frame counts presented frames from 0, phase is began, moved, ended or
// cancelled (or b, m, e, c), id names a finger, and x, y are landscape points
// with y up, as the game sees them (GL points). Blank lines and lines starting
// with '#' are skipped. The events of frame N are delivered before frame N is
// drawn; with the fixed-step clock the same script gives the same run.
//
// A script that is a pipe (a FIFO) is read as the frames come, so that a
// program on the other end can write touches in answer to what the game shows
// (the random player): before frame N is drawn the game waits until the pipe
// has given a line for a frame after N, or has closed.
#include <cstdio>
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
    UITouchScript() = default;
    ~UITouchScript();
    UITouchScript(const UITouchScript&) = delete;
    UITouchScript& operator=(const UITouchScript&) = delete;

    // Delivers every event whose frame is at most `frame` and not yet delivered.
    // Events for fingers that are not down (moves, ends) or already down (a
    // second began) are dropped.
    void deliverUpTo(long frame, UITouchInput& input, double time);

    bool finished() const { return !stream_ && next_ >= events_.size(); }
    const std::vector<Event>& events() const { return events_; }

    // Landscape GL point (y up) to the window's portrait point. The view is as
    // wide in portrait as the landscape screen is high, so this is a swap.
    static CGPoint windowPointForLandscape(CGPoint p) { return CGPointMake(p.y, p.x); }

private:
    // One line: false with the reason when it is malformed; `skip` for blank and comment lines.
    static bool parseLine(const std::string& line, Event& e, bool& skip, const char** why);
    // Reads the pipe until it has an event after `frame` or ends.
    void readStreamPast(long frame);

    FILE* stream_ = nullptr;
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::unordered_set<long> down_;
};
