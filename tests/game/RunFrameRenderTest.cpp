// A frame of a run drawn headless: background, tree, bird in flight, spikes,
// seeds, the plane and the display. Each object is checked by drawing the
// frame again without it; the frame is written as run-frame.png into the
// build folder for review.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Bird.h"
#include "CCLayer.h"
#include "CCSprite.h"
#include "Coin.h"
#include "CoinManager.h"
#include "GameEngineCamera.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "Plane.h"
#include "Spike.h"
#include "SpikeManager.h"
#include "Stats.h"
#include "Support/CCArray.h"
#include "Tree.h"

namespace {

// Builds a playing scene, runs it for 16 steps and renders it as the reference frame. For each
// object checked, the same scene is rendered again with that one node hidden, and changed() counts
// the differing pixels around the place where the object should be. Nothing ticks between the
// renders, so a difference comes from the hidden node and not from movement. Sprite positions
// serve directly as places in the frame.
constexpr float kRunFrameStep = 1.0f / 60;

// Pixels of a square around p (layout points) that differ between two frames.
int changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, CGPoint p, int r = 4) {
    int n = 0;
    // A radius r covers (2r + 1) squared points: 81 by default, 441 for r 10 and 25 for r 2. The
    // test's thresholds are counts out of these.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const float x = p.x + static_cast<float>(dx), y = p.y + static_cast<float>(dy);
            if (x < 0 || y < 0 || x >= 480 || y >= 320) continue;
            const gametest::Pixel u = gametest::pixelAt(a, x, y), v = gametest::pixelAt(b, x, y);
            // Adds 1 when the three channel differences sum to more than 30: 12, 10 and 9 count,
            // 10 each do not.
            n += std::abs(u.r - v.r) + std::abs(u.g - v.g) + std::abs(u.b - v.b) > 30;
        }
    return n;
}

class RunFrameRender : public GameTest {};

TEST_F(RunFrameRender, BirdSpikesSeedsTreePlaneAndDisplay) {
    CCLayer* layer = gametest::playLayer();
    Ref<CCSprite> background = CCSprite::spriteWithFile("back_l4.pvr");
    ASSERT_NE(background, nullptr);
    background->setPosition(CGPointMake(240, 160));
    layer->addChild(background.get(), -10);
    Ref<Tree> tree = Ref<Tree>::adopt(NSMake<Tree>([](Tree* t) { return t->init(); }));
    tree->show(true);
    tree->reset();
    Ref<Stats> stats = Ref<Stats>::adopt(NSMake<Stats>([&](Stats* s) { return s->initWithLayer(layer); }));
    stats->show(true);
    GameHelper::Instance()->setCollectedStars(4);

    SpikeManager* spikes = SpikeManager::Instance();
    spikes->reset(true);
    Bird* bird = Bird::Instance();
    bird->show(true);
    GameEngineCamera* camera = GameEngineCamera::Instance();
    // A short flight off the tree, flapping below y 170.
    for (int i = 0; i < 16; ++i) {
        camera->moveXBy(GameHelper::Instance()->scrollSpeed());
        spikes->tick(kRunFrameStep);
        stats->tick(kRunFrameStep);
        stepPhysics();
        CoinManager::Instance()->tick(kRunFrameStep);
        bird->setGravityTouched(bird->getPosY() < 170);
        bird->tick(kRunFrameStep);
        tree->tick(kRunFrameStep);
    }
    stepPhysics();  // the sprite follows the body
    // The camera has scrolled by now, so the wanted screen points are converted with its current
    // position; converting them before the flight would put the seeds elsewhere on screen.
    CoinManager::Instance()->addCoinAt(camera->posForScreen(CGPointMake(200, 200)));
    CoinManager::Instance()->addCoinAt(camera->posForScreen(CGPointMake(230, 215)));
    CoinManager::Instance()->tick(kRunFrameStep);
    Plane* plane = Plane::Instance();
    plane->activateAt(camera->posForScreen(CGPointMake(380, 250)), 4);

    const std::vector<uint8_t> frame = gametest::renderFrame(layer);
    ASSERT_TRUE(gametest::writePNG(std::string(BIRD_BINARY_DIR) + "/run-frame.png", frame));

    // Visibility is restored before returning, so each comparison lacks just one node.
    auto without = [&](CCNode* node) {
        node->setVisible(false);
        std::vector<uint8_t> f = gametest::renderFrame(layer);
        node->setVisible(true);
        return f;
    };
    EXPECT_GT(changed(frame, without(bird->sprite()), bird->sprite()->position()), 20) << "bird";
    EXPECT_GT(changed(frame, without(tree->sprite()), tree->sprite()->position(), 10), 100) << "tree";
    auto* coin = static_cast<Coin*>(CoinManager::Instance()->coins()->objectAtIndex(0));
    EXPECT_GT(changed(frame, without(coin->sprite()), coin->sprite()->position()), 20) << "seed";
    EXPECT_GT(changed(frame, without(plane->sprite()), plane->sprite()->position()), 20) << "plane";
    int spikesSeen = 0;
    for (NSObject* o : *spikes->spikes()) {
        auto* s = static_cast<Spike*>(o);
        const float x = s->getScreenX();
        // Keeps the 5-point-wide square probed below inside the frame from side to side.
        if (x < 5 || x > 475) continue;
        // Halfway along the visible part.
        const CGPoint mid = CGPointMake(x, s->spikeType() == 0 ? 320 - s->length() / 2 : s->length() / 2);
        // Type 0 is probed down from the top edge, the others up from the bottom: a length of 100
        // gives y 270 or y 50.
        EXPECT_GT(changed(frame, without(s->sprite()), mid, 2), 5) << "spike at " << x;
        ++spikesSeen;
    }
    // Without this the loop would also pass with no spike on screen at all.
    EXPECT_GE(spikesSeen, 2);
    EXPECT_GT(changed(frame, without(stats->spPause()), CGPointMake(13, 308)), 10) << "pause button";

    // The plane and the layer are not owned by this test, so what it put on them is taken off
    // again, while its Ref still holds stats.
    plane->deactivate();
    background->removeFromParentAndCleanup(true);
    gametest::removeDisplay(stats.get());
}

}  // namespace
