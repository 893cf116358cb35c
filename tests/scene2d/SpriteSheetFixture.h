#pragma once
// A small format-2 sprite sheet written into a test bundle: "sheet.png"
// (32 × 32) and "sheet.plist" with three frames.
//   "plain.png"  8 × 8 at (0, 0): left half red, right half green.
//   "rot.png"    an upright 8 × 4 image stored turned, at (16, 0), 4 wide and
//                8 high in the texture. Upright: its left half blue in the
//                bottom two rows and white in the top two, its right half
//                yellow. (Upright x runs down the texture's rows, upright y
//                along its columns.)
//   "trim.png"   a magenta 8 × 8 trimmed out of a 16 × 16 image, its centre
//                offset by (2, -2), at (0, 16).
// Everything else is transparent.
#include <string>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "TextureTestSupport.h"

constexpr Color4 kSheetRed{255, 0, 0, 255};
constexpr Color4 kSheetGreen{0, 255, 0, 255};
constexpr Color4 kSheetBlue{0, 0, 255, 255};
constexpr Color4 kSheetWhite{255, 255, 255, 255};
constexpr Color4 kSheetYellow{255, 255, 0, 255};
constexpr Color4 kSheetMagenta{255, 0, 255, 255};
constexpr Color4 kSheetBlack{0, 0, 0, 255};

inline std::vector<uint8_t> sheetPixels() {
    return makePixels(32, 32, [](int x, int y) -> Color4 {
        if (x < 8 && y < 8) return x < 4 ? kSheetRed : kSheetGreen;
        if (x >= 16 && x < 20 && y < 8) {
            if (y >= 4) return kSheetYellow;
            return x < 18 ? kSheetBlue : kSheetWhite;
        }
        if (x < 8 && y >= 16 && y < 24) return kSheetMagenta;
        return {0, 0, 0, 0};
    });
}

inline NSDictionary* frameEntry(const char* frame, const char* offset, bool rotated, const char* sourceSize) {
    return NSDictionary::dictionaryWithEntries({
        {"frame", NSString::stringWithString(frame)},
        {"offset", NSString::stringWithString(offset)},
        {"rotated", NSNumber::numberWithBool(rotated)},
        {"sourceSize", NSString::stringWithString(sourceSize)},
    });
}

inline NSDictionary* sheetDictionary(int format = 2) {
    return NSDictionary::dictionaryWithEntries({
        {"frames", NSDictionary::dictionaryWithEntries({
                       {"plain.png", frameEntry("{{0,0},{8,8}}", "{0,0}", false, "{8,8}")},
                       {"rot.png", frameEntry("{{16,0},{8,4}}", "{0,0}", true, "{8,4}")},
                       {"trim.png", frameEntry("{{0,16},{8,8}}", "{2,-2}", false, "{16,16}")},
                   })},
        {"metadata", NSDictionary::dictionaryWithEntries({
                         {"format", NSNumber::numberWithInt(format)},
                         {"textureFileName", NSString::stringWithString("sheet.png")},
                     })},
    });
}

// Writes the sheet into the test's bundle folder.
inline void writeSheet(const ScratchDir& bundle) {
    ASSERT_TRUE(fixtures::writeFile(bundle.file("sheet.png"), fixtures::encodeRGBAPNG(32, 32, sheetPixels())));
    ASSERT_TRUE(sheetDictionary()->writeToFile(bundle.file("sheet.plist"), true));
}
