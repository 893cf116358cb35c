// The game tests' program-wide world (see GameTestSupport.h); the scratch
// home comes from the test main (a scratch one per program).
#include <GLES/gl.h>
#include <stdlib.h>

#include <cstdlib>
#include <memory>

#include "Bird.h"
#include "BirdTypeManager.h"
#include "CCLayer.h"
#include "CoinManager.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "GLTestContext.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineCamera.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineRandom.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameTestSupport.h"
#include "ImageFixtures.h"
#include "Plane.h"
#include "SpikeManager.h"
#include "Stats.h"

namespace {

// Sets up one GL context, sprite sheet, physics world and running layer before the first test,
// then gives tests helpers to draw that layer, read pixels back and return the singletons to a
// known state. The static layer pointer links the two halves: SetUp fills it, and playLayer and
// resetWorld hand it on, so it is null until the environment has run. Context, rendering, pixel
// lookup and PNG writing share this one size, so a frame buffer holds 480 * 320 * 4 bytes.
constexpr int kWidth = 480, kHeight = 320;

class GameEnvironment : public testing::Environment {
public:
    void SetUp() override {
        NSAutoreleasePool pool;
        // The final 0 keeps a driver already chosen in the process environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        gl_ = std::make_unique<GLTestContext>(kWidth, kHeight);
        ASSERT_TRUE(gl_->ok());
        GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::spriteSheetWithFile("gameEngineSpriteSheetDefault");
        ASSERT_NE(sheet, nullptr);
        GameEngineBase::setSpriteSheet(sheet);
        GameEngineBase::setPhysicWorld(GameEnginePhysicWorld::worldWithGravity(CGPointZero));
        layer_ = CCLayer::node();
        // The node is autoreleased, so without this retain it would die with the pool at the end
        // of SetUp.
        layer_->retain();
        layer_->onEnter();  // running, so that actions on its sprites advance
        sheet->addToLayer(layer_, 1);
    }
    void TearDown() override {
        // The singletons keep their sprites; the layer goes with the program.
        gl_.reset();
    }
    static CCLayer* layer_;

private:
    std::unique_ptr<GLTestContext> gl_;
};

CCLayer* GameEnvironment::layer_ = nullptr;

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object.
[[maybe_unused]] testing::Environment* const g_game = testing::AddGlobalTestEnvironment(new GameEnvironment);

}  // namespace

namespace gametest {

CCLayer* playLayer() { return GameEnvironment::layer_; }

std::vector<uint8_t> renderFrame(CCLayer* layer) {
    glSetUpFrame2D(kWidth, kHeight);
    glClearColor(0.35f, 0.55f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    layer->visit();
    glFinish();
    std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4);
    // GL returns the bottom row first, so the loop below copies row 319 to row 0 and so on. A row
    // is 1920 bytes, a multiple of 4, so the default pack alignment adds no padding.
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> frame(bottomUp.size());
    const size_t row = static_cast<size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(kHeight - 1 - y) * row], row, &frame[static_cast<size_t>(y) * row]);
    return frame;
}

// Fractions are cut off and y is flipped: (10.7, 20) reads column 10 of row 299. The point must
// lie within 0 to below 480 and 0 to below 320.
Pixel pixelAt(const std::vector<uint8_t>& frame, float x, float y) {
    const int px = static_cast<int>(x), py = kHeight - 1 - static_cast<int>(y);
    const uint8_t* p = &frame[(static_cast<size_t>(py) * kWidth + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void removeDisplay(Stats* stats) {
    for (CCNode* n : std::initializer_list<CCNode*>{stats->lbScore(), stats->lbSeeds(), stats->lbStart(),
                                                      stats->spPause(), stats->spX()})
        if (n) n->removeFromParentAndCleanup(true);
    for (NSObject* o : *stats->stars()) static_cast<CCNode*>(o)->removeFromParentAndCleanup(true);
}

bool writePNG(const std::string& path, const std::vector<uint8_t>& frame) {
    return fixtures::writeFile(path, fixtures::encodeRGBAPNG(kWidth, kHeight, frame));
}

}  // namespace gametest

void GameTest::SetUp() { resetWorld(); }

void GameTest::resetWorld(int caveType, unsigned seed) {
    // The home is the program's scratch one (the test main) by now.
    GameHelper::Instance()->setGameLayer(GameEnvironment::layer_);
    GameEngineCamera::Instance()->reset();
    GameHelper* gh = GameHelper::Instance();
    gh->setCaveType(caveType);
    GameEngineStorage::Instance()->setValueForKey("seeds", 0);
    // The reset loads the seed count from the store and the start level from the cave type, so
    // both are set before it.
    gh->reset();
    // Seeded after the game state's reset, which seeds this generator itself, and before the
    // managers reset, so their draws would start from the given seed.
    GameEngineRandom::Instance()->srand(seed);
    srandom(seed);
    CoinManager::Instance()->reset();
    SpikeManager::Instance()->reset(false);
    Plane::Instance()->deactivate();
    Bird* bird = Bird::Instance();
    bird->setBirdType(BirdTypeManager::Instance()->birdTypeForType(0));
    bird->reset();
    bird->setSitsInTree(false);
}

void GameTest::stepPhysics() { GameEngineBase::physicWorld()->tick(1.0f / 60); }
