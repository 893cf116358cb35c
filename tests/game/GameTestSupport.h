#pragma once
// The game tests' world: one program-wide headless GL context, the real
// bundle, the default sprite sheet on a play layer, one physics world without
// gravity and the scratch home the test main gives every program. GameTest puts the run's
// singletons back to their start state before each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"

class CCLayer;
class Stats;

namespace gametest {

// The play layer the sprite sheet, labels and effects hang from.
CCLayer* playLayer();
// The layer drawn into the 480 x 320 frame buffer, returned top row first (RGBA).
std::vector<uint8_t> renderFrame(CCLayer* layer);
// The pixel at a layout point (y up) of a rendered frame.
struct Pixel {
    int r, g, b, a;
};
Pixel pixelAt(const std::vector<uint8_t>& frame, float x, float y);
// Takes a display's labels and sprites off the shared play layer and sheet.
void removeDisplay(Stats* stats);
// Writes a frame as PNG; false when it cannot.
bool writePNG(const std::string& path, const std::vector<uint8_t>& frame);

}  // namespace gametest

class GameTest : public testing::Test {
protected:
    // Camera at 0, the game state reset for cave type `caveType`, no spikes,
    // seeds or plane, the bird back in its tree, fixed random sources.
    void SetUp() override;
    void resetWorld(int caveType = 1, unsigned seed = 1);
    // One physics step of 1/60 s.
    static void stepPhysics();
};
