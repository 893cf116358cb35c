#pragma once
// The engine tests' small bundle: a default sprite sheet
// "gameEngineSpriteSheetDefault" (64 x 16) whose frames are
//   "a1.png" to "a4.png"            numbered from 1 without gaps
//   "b0.png", "b1.png", "b3.png"    one gap
//   "c0.png", "c3.png"              two missing numbers
//   "plain.png"                     8 x 8 at (48, 0), opaque white
//   "digits.png"                    a glyph strip at (0, 8): 12 cells of 4 x 6
//                                   for the characters '.', '/', '0' to '9'
// The four-pixel animation frames lie in the first row of cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "ImageFixtures.h"
#include "TestPaths.h"

namespace enginefixtures {

inline NSDictionary* frame(int x, int y, int w, int h) {
    char rect[64], size[32];
    std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", x, y, w, h);
    std::snprintf(size, sizeof size, "{%d,%d}", w, h);
    return NSDictionary::dictionaryWithEntries({
        {"frame", NSString::stringWithString(rect)},
        {"offset", NSString::stringWithString("{0,0}")},
        {"rotated", NSNumber::numberWithBool(false)},
        {"sourceSize", NSString::stringWithString(size)},
    });
}

// Writes the sheet into `dir`; false when it cannot.
inline bool writeDefaultSheet(const std::string& dir) {
    std::vector<uint8_t> rgba(64 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            const bool plain = x >= 48 && x < 56 && y < 8;
            const bool glyph = y >= 8 && y < 14 && x < 48;
            if (plain || glyph) p[0] = p[1] = p[2] = p[3] = 255;
        }
    int cell = 0;
    auto next = [&] { return frame(4 * cell++, 0, 4, 4); };
    NSDictionary* frames = NSDictionary::dictionaryWithEntries({
        {"a1.png", next()}, {"a2.png", next()}, {"a3.png", next()}, {"a4.png", next()},
        {"b0.png", next()}, {"b1.png", next()}, {"b3.png", next()},
        {"c0.png", next()}, {"c3.png", next()},
        {"plain.png", frame(48, 0, 8, 8)},
        {"digits.png", frame(0, 8, 48, 6)},
    });
    NSDictionary* sheet = NSDictionary::dictionaryWithEntries({
        {"frames", frames},
        {"metadata", NSDictionary::dictionaryWithEntries({
                         {"format", NSNumber::numberWithInt(2)},
                         {"textureFileName", NSString::stringWithString("gameEngineSpriteSheetDefault.png")},
                     })},
    });
    return fixtures::writeFile(dir + "/gameEngineSpriteSheetDefault.png", fixtures::encodeRGBAPNG(64, 16, rgba)) &&
           sheet->writeToFile(dir + "/gameEngineSpriteSheetDefault.plist", true);
}

}  // namespace enginefixtures
