// The landscape generator with fixed seeds: the start spikes, the spacing
// rules at every level, the plane's launch rules, seeds kept clear of long
// spikes, the pause while a spike slides right, the abilities' shared timer,
// and a golden list of the first fifty spikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "Coin.h"
#include "CoinManager.h"
#include "GameEngineCamera.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Plane.h"
#include "Spike.h"
#include "SpikeManager.h"
#include "Support/CCArray.h"

namespace {

// Steps the real spike manager, plane and coin manager under a scrolling camera and checks the
// landscape they produce for given seeds. run() resets the world, ticks the singletons in turn and
// copies each new spike, plane launch and coin into plain records, which the tests examine
// afterwards. The records pile up over several calls to run(), so a test that runs twice clears
// them in between. The ability tests use the live spikes left by such a run.
constexpr float kSpikeManagerStep = 1.0f / 60;

// Side, world x, length and plane flag of the first fifty spikes of cave 1
// with the seed 8, start spikes included (two of them make way for a plane).
const char* const kGoldenLandscape =
    "1 200.00 50.00 0\n"
    "0 285.00 33.00 0\n"
    "1 396.00 77.00 0\n"
    "1 500.00 32.00 0\n"
    "0 599.11 100.00 0\n"
    "1 761.80 173.00 0\n"
    "0 851.74 130.27 0\n"
    "1 977.37 79.27 0\n"
    "1 1105.62 50.27 0\n"
    "0 1180.38 80.27 0\n"
    "1 1329.25 130.27 0\n"
    "0 1501.49 161.55 0\n"
    "1 1577.86 66.55 0\n"
    "0 1620.95 50.55 0\n"
    "1 1713.95 102.55 0\n"
    "0 1882.30 171.55 0\n"
    "1 2015.38 94.82 0\n"
    "0 2092.14 103.82 0\n"
    "0 2206.64 199.82 0\n"
    "1 2291.53 69.82 0\n"
    "0 2382.06 120.82 0\n"
    "1 2466.36 33.27 1\n"
    "1 2664.22 66.09 0\n"
    "0 2779.06 157.09 0\n"
    "1 2898.89 159.09 0\n"
    "0 3038.47 113.09 0\n"
    "1 3131.82 173.09 0\n"
    "0 3290.60 144.36 0\n"
    "1 3406.89 184.36 0\n"
    "0 3631.23 187.36 0\n"
    "1 3824.42 183.36 0\n"
    "0 3963.13 31.36 0\n"
    "1 4034.41 50.64 0\n"
    "0 4172.24 44.28 1\n"
    "1 4309.38 206.64 0\n"
    "0 4414.47 71.64 0\n"
    "1 4463.53 68.64 0\n"
    "0 4556.93 105.64 0\n"
    "1 4655.35 197.64 0\n"
    "0 4835.86 106.64 0\n"
    "1 4879.19 38.64 0\n"
    "0 4960.10 77.91 0\n"
    "1 5051.78 177.91 0\n"
    "0 5194.42 100.91 0\n"
    "1 5344.64 160.91 0\n"
    "0 5488.07 85.91 0\n"
    "1 5601.08 135.18 0\n"
    "0 5710.98 50.18 0\n"
    "1 5825.86 116.18 0\n"
    "0 5980.61 189.18 0\n";

// Copied when the spike is first seen, because a live spike can later slide, shorten or burst,
// while the rules speak of the values it was made with.
struct Record {
    int type;
    float x, len;
    bool plane;
    int level;             // the difficulty level the spike was made at
    float minLen, maxLen;  // the length range then
    bool alone;            // the only spike added in its tick
    int tick;
};

struct PlaneLaunch {
    int tick;
    float startY;
    bool wasActiveBefore;
};

struct CoinRecord {
    CGPoint p;
    int tick;
};

// gtest builds a new fixture for each test, so the record vectors start empty, but the singletons
// behind the pointers live on from test to test.
class SpikeManagerTest : public GameTest {
protected:
    SpikeManager* manager = SpikeManager::Instance();
    GameHelper* gh = GameHelper::Instance();
    std::vector<Record> spikes;
    std::vector<PlaneLaunch> planes;
    std::vector<CoinRecord> coins;

    void TearDown() override {
        Plane::Instance()->deactivate();
        manager->reset(false);
        CoinManager::Instance()->reset();
    }

    // Records the spikes not seen before.
    void collect(std::vector<Ref<Spike>>& seen, std::set<Spike*>& known, int level, float minLen, float maxLen,
                 int tick) {
        std::vector<Spike*> fresh;
        for (NSObject* o : *manager->spikes()) {
            auto* s = static_cast<Spike*>(o);
            // insert() reports true only for an address not yet in the set. That identifies a
            // spike only while no address is reused, so seen holds a reference to each one, even
            // after the manager drops it.
            if (known.insert(s).second) {
                seen.emplace_back(s);
                fresh.push_back(s);
            }
        }
        for (Spike* s : fresh)
            spikes.push_back({s->spikeType(), s->worldX(), s->length(), s->hasPlane(), level, minLen, maxLen,
                              fresh.size() == 1, tick});
    }

    // A run of the landscape alone: the camera scrolls at the game's speed,
    // the manager, the plane and the seeds step; ends after `count` spikes.
    void run(int caveType, unsigned seed, size_t count, bool start = true) {
        // The seed has to be set before the manager's reset, which already places the start
        // spikes.
        resetWorld(caveType, seed);
        manager->reset(start);
        std::vector<Ref<Spike>> seen;
        std::set<Spike*> known;
        // Start spikes exist before the first tick, so they are recorded under tick 0, with a
        // fixed range of 30 to 275 instead of one read from the manager.
        collect(seen, known, gh->difficultyLevel(), 30, 275, 0);
        GameEngineCamera* camera = GameEngineCamera::Instance();
        Plane* plane = Plane::Instance();
        std::set<Coin*> knownCoins;
        std::vector<Ref<Coin>> seenCoins;
        // A tick may add more than one spike, so the run can end with more than count records. If
        // the start spikes already reach count, no tick runs at all. The tick limit ends a run in
        // which too few spikes appear.
        for (int tick = 1; spikes.size() < count && tick < 2000000; ++tick) {
            // Read before the manager's tick, which can launch the plane; read later, the flag
            // would show the new launch itself.
            const bool planeWasActive = plane->isActive();
            const int level = gh->difficultyLevel();
            camera->moveXBy(gh->scrollSpeed());
            manager->updateMinMaxSpikeLen();  // the tick does it again, to the same values
            const float minLen = manager->minSpikeLen(), maxLen = manager->maxSpikeLen();
            manager->tick(kSpikeManagerStep);
            plane->tick(kSpikeManagerStep);
            CoinManager::Instance()->tick(kSpikeManagerStep);
            const size_t before = spikes.size();
            collect(seen, known, level, minLen, maxLen, tick);
            for (size_t i = before; i < spikes.size(); ++i)
                if (spikes[i].plane) planes.push_back({tick, plane->startY(), planeWasActive});
            for (NSObject* o : *CoinManager::Instance()->coins()) {
                auto* c = static_cast<Coin*>(o);
                if (knownCoins.insert(c).second) {
                    seenCoins.emplace_back(c);
                    coins.push_back({c->worldPos(), tick});
                }
            }
        }
    }
};

// Maps v linearly from the range a to b onto c to d, without clamping. For the level factor used
// below, level 34 of 1 to 100 gives 0.55 / 99 * 33 + 0.8 = 0.983.
float scale(float v, float a, float b, float c, float d) { return (d - c) / (b - a) * (v - a) + c; }
float scaleInv(float v, float a, float b, float d, float c) { return d - (d - c) / (b - a) * (v - a); }

// The base gap from the previous spike to a new one, from the rules.
float expectedGap(const Record& prev, const Record& next) {
    const float p = prev.len, len = next.len, range = next.maxLen - next.minLen;
    if (prev.type == next.type) {
        const float d = len - p;
        if (next.type == 1) return d > 0 ? scale(d, 0, range, 0, 150) : scale(std::fabs(d), 0, range, 0, 110);
        return d > 0 ? scale(d, 0, range, 0, 110) : scale(std::fabs(d), 0, range, 0, 130);
    }
    const float tipP = prev.type == 0 ? 320 - p : p;
    // The height left open between the two tips, negative when they overlap: 100 hanging and 120
    // standing leave 320 - 100 - 120 = 100.
    const float o = next.type == 1 ? tipP - len : (320 - len) - p;
    const float k = next.type == 1 ? 80 : 90, m = next.type == 1 ? 255 : 180;
    // A wide opening lets the spikes stand close, an overlap pushes them apart. For a new standing
    // spike, an opening of 100 with minLen 30 gives 80 - 80 / 260 * 100 = 49.2; an overlap of 50
    // with maxLen 210 gives 80 + 175 / 100 * 50 = 167.5.
    if (o > 0) return scaleInv(o, 0, 320 - 2 * next.minLen, k, 0);
    return scale(std::fabs(o), 0, 2 * next.maxLen - 320, k, m);
}

TEST_F(SpikeManagerTest, StartSpikesThenTheFirstRegularSpikeAtFiveHundred) {
    for (int cave : {0, 1}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE("cave " + std::to_string(cave) + " seed " + std::to_string(seed));
            spikes.clear();
            run(cave, seed, 1);  // the start spikes only
            // Cave 0 spreads its first spikes by 85 less the live spikes,
            // start spikes included: its one start spike lies at 385.
            if (cave == 0) {
                ASSERT_EQ(spikes.size(), 1u);
                EXPECT_FLOAT_EQ(spikes[0].x, 385);
                EXPECT_EQ(spikes[0].type, 0) << "cave 0 starts under a hanging spike";
            } else {
                ASSERT_GE(spikes.size(), 3u);
                EXPECT_FLOAT_EQ(spikes[0].x, 200);
            }
            for (size_t i = 0; i < spikes.size(); ++i) {
                EXPECT_GE(spikes[i].len, 30);
                EXPECT_LT(spikes[i].len, 80);
                if (i > 0) {
                    const float step = spikes[i].x - spikes[i - 1].x;
                    EXPECT_GE(step, 60);
                    EXPECT_LE(step, 117);
                }
                EXPECT_EQ(spikes[i].x >= 330, i + 1 == spikes.size()) << "until one lies at 330 or beyond";
            }
            // The start spikes do not count as a previous spike, so the first regular one takes a
            // fixed x instead of a gap.
            EXPECT_EQ(manager->previousSpike(), nullptr);
            const size_t starts = spikes.size();
            spikes.clear();
            run(cave, seed, starts + 1);
            // The same seed repeats the same start spikes, so index starts is the first regular
            // spike. In cave 0 one start spike gives 500 + 85 - 1 = 584.
            const float expected = cave == 0 ? 500 + 85 - static_cast<float>(starts) : 500;
            EXPECT_FLOAT_EQ(spikes[starts].x, expected) << "the first regular spike, drawn without a previous one";
        }
    }
}

TEST_F(SpikeManagerTest, SpacingFollowsTheGapRulesUpToLevelHundred) {
    run(3, 7, 400, false);
    ASSERT_EQ(spikes[0].x, 500);
    int checked = 0, atHundred = 0;
    for (size_t i = 1; i < spikes.size(); ++i) {
        const Record &prev = spikes[i - 1], &next = spikes[i];
        // A plane's spike is recorded at its shortened length, which is no longer the length it
        // was drawn with.
        if (!next.alone || next.plane) continue;
        const float l = static_cast<float>(next.level);
        // At level 1 a gap of 50 becomes 50 * 0.8 + 20 = 60, at level 100 it becomes 50 * 1.35 +
        // 20 = 87.5. A plane on the previous spike adds another 63.
        const float base = prev.x + expectedGap(prev, next) * scale(l, 1, 100, 0.8f, 1.35f) + 20 +
                           (prev.plane ? 63.0f : 0.0f);
        EXPECT_GE(next.x, base - 0.01f) << "spike " << i;
        EXPECT_LT(next.x, base + std::max(1.0f, 100 - l)) << "spike " << i;
        if (next.level == 100) {
            EXPECT_NEAR(next.x, base, 0.01f) << "no random part at level 100";
            ++atHundred;
        }
        EXPECT_GE(next.len, next.minLen);
        EXPECT_LT(next.len, next.maxLen);
        ++checked;
    }
    EXPECT_GT(checked, 300);
    EXPECT_GT(atHundred, 100);
    EXPECT_EQ(gh->difficultyLevel(), 100);
    EXPECT_FLOAT_EQ(gh->scrollSpeed(), 5.0f);
}

TEST_F(SpikeManagerTest, PlanesKeepTheirDistanceAndNeedALongSpike) {
    size_t launches = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        spikes.clear();
        planes.clear();
        run(1, seed, 700);
        for (size_t i = 0; i < planes.size(); ++i) {
            EXPECT_FALSE(planes[i].wasActiveBefore) << "never while another is out";
            if (i > 0) {
                // 6 s are 360 ticks of 1/60 s. Launches are compared within one seed only, as
                // planes is cleared before each run.
                EXPECT_GT(planes[i].tick - planes[i - 1].tick, 360) << "never within 6 s";
            }
        }
        // Each plane's spike: far enough ahead, longer than 60 before it was shortened.
        size_t withPlane = 0;
        for (const Record& r : spikes) {
            if (!r.plane) continue;
            ++withPlane;
            EXPECT_GT(r.x, 1000);
            const auto launch = std::find_if(planes.begin(), planes.end(), [&](const PlaneLaunch& p) {
                return p.tick == r.tick;
            });
            ASSERT_NE(launch, planes.end());
            // Works back from the plane's start height to the length before shortening: a standing
            // spike of 100 starts it at 85, 15 below the tip, and a hanging one at 255.5, 35.5
            // above the tip at 220.
            const float len = r.type == 1 ? launch->startY + 15 : 355.5f - launch->startY;
            EXPECT_GT(len, 60);
            EXPECT_LT(r.len, len) << "shortened for the plane";
        }
        EXPECT_EQ(withPlane, planes.size());
        launches += planes.size();
    }
    EXPECT_GT(launches, 5u);
}

TEST_F(SpikeManagerTest, SeedsStayClearOfLongSpikes) {
    run(3, 11, 600, false);
    ASSERT_GT(coins.size(), 10u);
    for (const CoinRecord& c : coins) {
        EXPECT_GE(c.p.y, 0);
        EXPECT_LE(c.p.y, 320);
        for (const Record& s : spikes)
            if (std::fabs(c.p.x - s.x) < 30) {
                EXPECT_LE(s.len, 250) << "coin at " << c.p.x;
            }
    }
}

TEST_F(SpikeManagerTest, NothingIsAddedWhileASpikeSlidesRight) {
    run(1, 5, 10, false);
    ASSERT_TRUE(manager->moveSpikesRightFromWorldX(-1000));
    EXPECT_TRUE(manager->isSomeSpikeMovingRight());
    Spike* last = manager->getLastSpike();
    int ticks = 0;
    while (manager->isSomeSpikeMovingRight()) {
        // The camera keeps scrolling, so a standstill cannot be the reason that no spike is added.
        GameEngineCamera::Instance()->moveXBy(gh->scrollSpeed());
        manager->tick(kSpikeManagerStep);
        EXPECT_EQ(manager->getLastSpike(), last);
        ++ticks;
    }
    EXPECT_GT(ticks, 60);
    for (int i = 0; i < 1000 && manager->getLastSpike() == last; ++i) {
        GameEngineCamera::Instance()->moveXBy(gh->scrollSpeed());
        manager->tick(kSpikeManagerStep);
    }
    EXPECT_NE(manager->getLastSpike(), last) << "adding resumes";
}

TEST_F(SpikeManagerTest, AbilitiesShareOneTimer) {
    run(1, 3, 8, false);
    EXPECT_TRUE(manager->shortenSpikes());
    EXPECT_FALSE(manager->explodeSpikes()) << "2.5 s must pass";
    EXPECT_FALSE(manager->moveSpikesRightFromWorldX(0)) << "1.0 s must pass";
    // Enough for the slide's 1.0 s but not for shortening, which shows that the abilities compare
    // one timer with waits of their own.
    manager->setTimeSinceAbility(1.01f);
    EXPECT_FALSE(manager->shortenSpikes());
    // True means that the ability was used, even if no spike lay far enough right to move.
    EXPECT_TRUE(manager->moveSpikesRightFromWorldX(1e9f));
    EXPECT_FALSE(manager->isSomeSpikeMovingRight()) << "no spike beyond that x";
    manager->setTimeSinceAbility(2.6f);
    EXPECT_TRUE(manager->explodeSpikes());
    for (NSObject* o : *manager->spikes()) EXPECT_TRUE(static_cast<Spike*>(o)->exploded());
    EXPECT_EQ(manager->getCollidingSpike(2), nullptr);
}

// Side, world x, length and plane flag of the first fifty spikes of cave 1
// with the seed 8 (start spikes included).
TEST_F(SpikeManagerTest, GoldenLandscapeForAFixedSeed) {
    run(1, 8, 50);
    std::string got;
    char line[96];
    for (size_t i = 0; i < 50; ++i) {
        // Two decimals keep the list readable and hide most rounding noise in the last float
        // digits.
        std::snprintf(line, sizeof line, "%d %.2f %.2f %d\n", spikes[i].type, static_cast<double>(spikes[i].x),
                      static_cast<double>(spikes[i].len), spikes[i].plane ? 1 : 0);
        got += line;
    }
    EXPECT_EQ(got, kGoldenLandscape);
}

}  // namespace
