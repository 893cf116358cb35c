/*
 * Offers linear scaling, simple geometry tests and random draws through one shared object that
 * holds no values of its own. The line test is built on the turn test, and the margin test on the
 * plain rectangle test.
 */
#include "GameEngineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

NS_IMPLEMENT_CLASS(GameEngineMath, NSObject)

GameEngineMath* GameEngineMath::Instance() {
    // The object is made on the first call and kept by the static pointer from then on.
    static GameEngineMath* math = nullptr;
    if (!math) math = NSMake<GameEngineMath>([](GameEngineMath* m) { return m->init(); });
    return math;
}

float GameEngineMath::scaleValueWithSource(float s, float a, float b, float c, float d) const {
    // a and b must differ, or the division is by zero. For example, 5 from [0, 10] onto [100, 200]
    // gives 150.
    return (d - c) / (b - a) * (s - a) + c;
}

float GameEngineMath::scaleValueInvertedWithSource(float s, float a, float b, float d, float c) const {
    // s = a gives d and s = b gives c: with d = 100 and c = 0, 2 from [0, 10] gives 80.
    return d - (d - c) / (b - a) * (s - a);
}

float GameEngineMath::getMaxFloatFromA(float a, float b, float c) const { return std::max({a, b, c}); }

bool GameEngineMath::rect(CGRect r, CGPoint p) const {
    return r.origin.x <= p.x && p.x <= r.origin.x + r.size.width && r.origin.y <= p.y &&
           p.y <= r.origin.y + r.size.height;
}

int GameEngineMath::rect(CGRect r, CGPoint p, float th, float tv) const {
    const CGRect grown = CGRectMake(r.origin.x - th, r.origin.y - tv, r.size.width + 2 * th, r.size.height + 2 * tv);
    if (!rect(grown, p)) return 2;
    return rect(r, p) ? 0 : 1;
}

int GameEngineMath::check_tri_clock_dirP1(CGPoint p1, CGPoint p2, CGPoint p3) const {
    const float test = (p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y);
    return test > 0 ? 1 : test < 0 ? -1 : 0;
}

bool GameEngineMath::lineIntersectsP1(CGPoint p1, CGPoint p2, CGPoint p3, CGPoint p4) const {
    // Segments cross when each one's ends lie on different sides of the other's line. An end lying
    // exactly on the other segment turns 0 against 1 or -1 and counts as a crossing. Four points
    // on one line all give 0, so the answer is false.
    if (check_tri_clock_dirP1(p1, p2, p3) == check_tri_clock_dirP1(p1, p2, p4)) return false;
    return check_tri_clock_dirP1(p3, p4, p1) != check_tri_clock_dirP1(p3, p4, p2);
}

bool GameEngineMath::circleAt(CGPoint c, float radius, CGRect r) const {
    const float hw = r.size.width / 2, hh = r.size.height / 2;
    // Absolute distances from the centre fold the four corners into one case.
    const float dx = std::fabs(c.x - (r.origin.x + hw)), dy = std::fabs(c.y - (r.origin.y + hh));
    if (dx > hw + radius || dy > hh + radius) return false;
    if (dx <= hw || dy <= hh) return true;
    // Only the corner region is left, where the distance to the corner decides: 3 and 4 beyond it
    // with radius 5 just touches.
    const float cx = dx - hw, cy = dy - hh;
    return cx * cx + cy * cy <= radius * radius;
}

// The remainder runs from 0 to 99, so 30 accepts 0 to 29, 0 is never true and 100 is always true.
bool GameEngineMath::getRandomBoolWithChance(int percent) const { return random() % 100 < percent; }

bool GameEngineMath::getRandomBool() const { return random() % 100 < 50; }

// From 1 to 6 the span is 6, so remainders 0 to 5 give 1 to 6.
int GameEngineMath::getRandomFrom(int a, int b) const {
    if (b < a) return a;
    // In 64 bits: the span of the whole int range does not overflow.
    return static_cast<int>(a + random() % (static_cast<long long>(b) - a + 1));
}
