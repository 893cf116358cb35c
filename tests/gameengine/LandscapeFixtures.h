#pragma once
// The landscape tests' level "hills.landscape" (values in double-resolution
// units, as the level editor writes them):
//   0 "hill"  a valley of two straight Bezier spans (0, 120) - (100, 0) - (200, 120)
//             in points, physics on, fixture tag 7, friction 0.5
//   1 "tree"  image "art/tree1-hd.png" centred at (50, 20), 30 x 10
//   2 "water" a node of a type the engine does not know
//   3 "ghost" an image node without an image
//   4 "far"   image "tree2.png" from x 1000 to 1020
// and a concave outline for the triangulation.
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

namespace landscapefixtures {

inline NSNumber* num(int v) { return NSNumber::numberWithInt(v); }
inline NSString* str(const char* s) { return NSString::stringWithString(s); }

// A Bezier point with its controls a third and two thirds of the way from
// `from`: a straight span. Points are in double-resolution units.
inline NSDictionary* straight(CGPoint from, CGPoint to) {
    const auto at = [&](float t) { return CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t); };
    return NSDictionary::dictionaryWithEntries({
        {"mainPoint.x", num(int(to.x))}, {"mainPoint.y", num(int(to.y))},
        {"controlPoint1.x", num(int(at(1.0f / 3).x))}, {"controlPoint1.y", num(int(at(1.0f / 3).y))},
        {"controlPoint2.x", num(int(at(2.0f / 3).x))}, {"controlPoint2.y", num(int(at(2.0f / 3).y))},
    });
}

inline NSDictionary* hills() {
    NSDictionary* hill = NSDictionary::dictionaryWithEntries({
        {"Type", str("LandscapeNodeBezierCurve")}, {"Name", str("hill")},
        {"friction", NSNumber::numberWithFloat(0.5f)}, {"restitution", NSNumber::numberWithFloat(0)},
        {"density", NSNumber::numberWithFloat(0)}, {"fixtureTag", num(7)},
        {"isSensor", NSNumber::numberWithBool(false)}, {"enablePhysics", NSNumber::numberWithBool(true)},
        {"image", str("")},
        {"Points", NSArray::arrayWithObjects({straight({0, 240}, {0, 240}), straight({0, 240}, {200, 0}),
                                              straight({200, 0}, {400, 240})})},
    });
    auto image = [](const char* name, const char* path, int x, int y, int w, int h) {
        NSDictionary* d = NSDictionary::dictionaryWithEntries({
            {"Type", str("LandscapeNodeImage")}, {"Name", str(name)},
            {"position.x", num(x)}, {"position.y", num(y)}, {"size.width", num(w)}, {"size.height", num(h)},
        });
        if (!path) return d;
        return NSDictionary::dictionaryWithEntries({
            {"Type", str("LandscapeNodeImage")}, {"Name", str(name)}, {"image", str(path)},
            {"position.x", num(x)}, {"position.y", num(y)}, {"size.width", num(w)}, {"size.height", num(h)},
        });
    };
    NSDictionary* water = NSDictionary::dictionaryWithEntries({{"Type", str("LandscapeNodeWater")}, {"Name", str("water")}});
    return NSDictionary::dictionaryWithEntries({
        {"nodes", NSArray::arrayWithObjects({hill, image("tree", "art/tree1-hd.png", 101, 40, 60, 20), water,
                                             image("ghost", nullptr, 0, 0, 10, 10),
                                             image("far", "tree2.png", 2020, 100, 40, 40)})},
    });
}

inline bool writeHills(const std::string& path) { return hills()->writeToFile(path, true); }

// A comb of three uneven teeth, counter-clockwise.
inline std::vector<CGPoint> comb() {
    return {{0, 0},   {60, 0},  {60, 40}, {50, 38}, {48, 12}, {36, 9},
            {35, 41}, {25, 39}, {24, 11}, {11, 10}, {10, 40}, {0, 39}};
}

}  // namespace landscapefixtures
