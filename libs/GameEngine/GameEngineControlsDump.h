#pragma once
// What the random player aims at (tools/randomplayer): with BIRD_CONTROLS_EVERY=N
// in the environment, every N frames (at the first frame seen N or more after
// the last) the game prints one line to its standard output, before that
// frame's scripted touches are read:
//
//   controls FRAME CPU_MS SCREEN [keyboard X Y W H] [X Y W H]...
//
// SCREEN names what the player looks at: the deepest view controller shown
// in the topmost window that holds one, an alert or action sheet, else the
// game's topmost visible menu layer (class:layer) or its scene's class.
// CPU_MS is the longest CPU time the main thread spent in one frame since
// the line before. The rectangles are the controls a touch can reach, in
// landscape points with y up, as a touch script gives them.
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"

class GameEngineControlsDump {
public:
    // Installs the frame observer when BIRD_CONTROLS_EVERY asks for it.
    static void installFromEnvironment();

    struct Screen {
        std::string name;
        bool keyboard = false;
        CGRect keyboardRect{};
        std::vector<CGRect> controls;
    };
    static Screen current();
    static std::string line(long frame, double cpuMilliseconds, const Screen& screen);

    // The longest CPU time of one frame between two lines. Frames presented
    // inside a nested run loop (a web page's script waited for) are not seen
    // one by one: the frame count jumps, and the CPU time spent meanwhile is
    // shared among the frames presented, not laid on one of them.
    class FrameClock {
    public:
        // The frame count seen on a turn of the loop, and the main thread's CPU milliseconds then.
        void frameSeen(long frame, double cpuMilliseconds);
        // The longest frame since the last call, in milliseconds; starts over.
        double takeLongest();

    private:
        long lastFrame_ = -1;
        double frameStart_ = 0, longest_ = 0;
    };
};
