// The heads-up display: the distance drawn from the camera's offset, the seed
// slots and ability count, the start hint's pulse and fade.
#include <gtest/gtest.h>

#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineCamera.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Stats.h"
#include "Support/CCArray.h"

namespace {

// Sets the camera's offset or the number of collected seeds, lets the display tick and checks what
// it shows, partly by its labels and partly by the pixels of a rendered frame. Two clocks matter:
// the display's own tick updates the distance, the slots and the hint's visibility, while the
// shared scheduler drives the fade. The display sits on the shared play layer, so it is taken off
// after each test.
constexpr float kStatsStep = 1.0f / 60;

class StatsTest : public GameTest {
protected:
    Ref<Stats> stats;
    GameHelper* gh = GameHelper::Instance();

    void SetUp() override {
        GameTest::SetUp();
        stats = Ref<Stats>::adopt(NSMake<Stats>([](Stats* s) { return s->initWithLayer(gametest::playLayer()); }));
        ASSERT_NE(stats, nullptr);
    }
    void TearDown() override {
        // The display's nodes leave the shared play layer with it.
        gametest::removeDisplay(stats.get());
    }
    // Columns of the distance's cells (x 400 to 470, y 297 to 315) holding ink.
    static int inkColumns(const std::vector<uint8_t>& frame) {
        int columns = 0;
        for (int x = 400; x < 470; ++x) {
            bool ink = false;
            for (int y = 297; y < 316 && !ink; ++y) {
                const gametest::Pixel p = gametest::pixelAt(frame, static_cast<float>(x), static_cast<float>(y));
                // Ink is a pixel whose channels differ from the background colour by more than 60
                // in sum; one such pixel is enough to count the column.
                ink = std::abs(p.r - 89) + std::abs(p.g - 140) + std::abs(p.b - 191) > 60;
            }
            columns += ink;
        }
        return columns;
    }
};

TEST_F(StatsTest, DistanceIsTheCameraOffsetInTensDrawnTopRight) {
    stats->show(true);
    stats->updateScore();
    EXPECT_EQ(stats->lbScore()->string(), "0");
    const int zeroInk = inkColumns(gametest::renderFrame(gametest::playLayer()));
    // 1239.9 / 10 = 123.99 and the score is 123, so the fraction is cut off, not rounded.
    GameEngineCamera::Instance()->moveXTo(1239.9f);
    stats->tick(kStatsStep);
    EXPECT_EQ(stats->score(), 123);
    EXPECT_EQ(stats->lbScore()->string(), "123");
    const int ink = inkColumns(gametest::renderFrame(gametest::playLayer()));
    EXPECT_GT(zeroInk, 2);
    EXPECT_GT(ink, 2 * zeroInk) << "three digits drawn where one was";
    // Three digits of ten points fill x 430 to 460; one more column is allowed for the edge.
    EXPECT_LE(ink, 31) << "right-aligned at x 460, ten points a digit";
    stats->show(false);
    EXPECT_EQ(inkColumns(gametest::renderFrame(gametest::playLayer())), 0) << "hidden";
}

TEST_F(StatsTest, SeedSlotsAndAbilityCount) {
    struct Case {
        int seeds, lit;
        const char* count;
        bool countShown, pulsing;
    };
    auto* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCSpriteFrame* coin = cache->spriteFrameByName("coin.png");
    // Each whole three adds one to the count and the rest lights slots: 7 seeds give count 2 and 1
    // lit. With no rest the last three stays lit, so 6 seeds give count 2 and 3 lit, and only 0
    // seeds light none.
    for (const Case& c : {Case{0, 0, "0", false, false}, Case{2, 2, "0", false, false}, Case{3, 3, "1", true, true},
                          Case{6, 3, "2", true, true}, Case{7, 1, "2", true, true}}) {
        gh->setCollectedStars(c.seeds);
        stats->show(true);
        stats->tick(kStatsStep);
        int lit = 0, i = 0;
        for (NSObject* o : *stats->stars()) {
            auto* slot = static_cast<CCSprite*>(o);
            const bool on = slot->isFrameDisplayed(coin);
            lit += on;
            EXPECT_EQ(slot->opacity(), on ? 255 : 80) << c.seeds << " seeds, slot " << i;
            EXPECT_EQ(on, i < c.lit) << "lit from the left";
            // Lit or not, the slots pulse together once a whole three is held: with 7 seeds one is
            // lit, yet all of them move.
            EXPECT_EQ(slot->numberOfRunningActions() > 0, c.pulsing) << c.seeds << " seeds";
            ++i;
        }
        EXPECT_EQ(lit, c.lit) << c.seeds << " seeds";
        EXPECT_EQ(stats->lbSeeds()->string(), c.count);
        EXPECT_EQ(stats->lbSeeds()->visible(), c.countShown);
        EXPECT_EQ(stats->spX()->visible(), c.countShown);
    }
    // Hiding the display hides the count too; showing with too few seeds leaves it hidden.
    stats->show(false);
    EXPECT_FALSE(stats->lbSeeds()->visible());
    gh->setCollectedStars(1);
    stats->show(true);
    EXPECT_FALSE(stats->lbSeeds()->visible());
}

TEST_F(StatsTest, StartHintPulsesAndFadesOnce) {
    CCLabelBMFont* hint = stats->lbStart();
    EXPECT_EQ(hint->string(), Stats::kStartText);
    stats->showStartHint(true);
    EXPECT_EQ(hint->string(), Stats::kStartHintText);
    stats->showStartInfo(true);
    EXPECT_EQ(hint->opacity(), 255);
    EXPECT_TRUE(hint->visible());
    EXPECT_EQ(hint->numberOfRunningActions(), 1u);
    stats->showStartInfo(false);
    CCScheduler::sharedScheduler()->tick(0.01f);  // the fade's first tick starts it
    CCScheduler::sharedScheduler()->tick(0.1f);
    EXPECT_GT(hint->opacity(), 0);
    EXPECT_LT(hint->opacity(), 255);
    stats->showStartInfo(false);  // already fading: not restarted
    // 0.1 + 0.15 = 0.25 s finishes the fade. A restarted one would spend this tick on its start
    // and leave the hint visible.
    CCScheduler::sharedScheduler()->tick(0.15f);
    EXPECT_EQ(hint->opacity(), 0);
    stats->tick(kStatsStep);
    EXPECT_FALSE(hint->visible()) << "faded out, then hidden";

    // The step's own pulse between 1.0 and 1.1.
    hint->setVisible(true);
    hint->setOpacity(255);
    // An action still running could change the scale too, and the tick's own pulse could not be
    // measured alone.
    hint->stopAllActions();
    hint->setScale(1.0f);
    float low = 2, high = 0;
    for (int i = 0; i < 200; ++i) {
        stats->tick(kStatsStep);
        low = std::min(low, hint->scaleX());
        high = std::max(high, hint->scaleX());
    }
    EXPECT_FLOAT_EQ(low, 1.0f);
    // The highest scale seen may lie slightly past 1.1, anywhere from 1.101 to 1.107, while the
    // lowest is exactly 1.0.
    EXPECT_NEAR(high, 1.104f, 0.003f);
}

}  // namespace
