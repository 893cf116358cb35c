// Scrolling scenery on the extras' sheet: a pool of three trees 8 points wide
// placed 40 points apart, scrolled out as the camera passes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CCSprite.h"
#include "ExtrasFixtures.h"
#include "GameEngineCamera.h"
#include "GameEngineScrollingObject.h"
#include "GameEngineScrollingObjectManager.h"

namespace {

class Tree : public GameEngineScrollingObject {
    NS_CLASS(Tree, GameEngineScrollingObject)
    void activateAt(CGPoint p) override { worldPos_ = p; }
    // Gone once its right edge is left of the screen.
    void tick(float) override {
        if (isActive() && getWorldEndX() < GameEngineCamera::Instance()->offset().x) deactivate();
    }
};
NS_IMPLEMENT_CLASS(Tree, GameEngineScrollingObject)

class Trees : public GameEngineScrollingObjectManager {
    NS_CLASS(Trees, GameEngineScrollingObjectManager)
    void populateFrames() override { addFrameNamesFromPattern("tree%d.png"); }
    void populateObjects() override {
        for (int i = 0; i < poolSize; ++i)
            objects_.push_back(Ref<GameEngineScrollingObject>::adopt(NSMake<Tree>([](Tree* t) { return t->init(); })));
    }
    void activateObject(GameEngineScrollingObject* o) override {
        const float x = rightestObjectX_ == kNoObject ? GameEngineCamera::Instance()->offset().x + 480 : rightestObjectX_;
        o->activateWithFrameName(frameNames_[spawned++ % frameNames_.size()], CGPointMake(x + nextObjectDistance_ + 4, 0));
    }
    void updateNextObjectDistance() override { nextObjectDistance_ = 40; }

public:
    int poolSize = 3;  // read by init
    int spawned = 0;
};
NS_IMPLEMENT_CLASS(Trees, GameEngineScrollingObjectManager)

Ref<Trees> makeTrees(int poolSize = 3) {
    return Ref<Trees>::adopt(NSMake<Trees>([&](Trees* t) {
        t->poolSize = poolSize;
        return t->init();
    }));
}

int activeCount(GameEngineScrollingObjectManager* m) {
    int n = 0;
    for (const auto& o : m->objects()) n += o->isActive();
    return n;
}

class ScrollingTest : public ExtrasTest {
protected:
    void TearDown() override {
        GameEngineCamera::Instance()->reset();
        ExtrasTest::TearDown();
    }
};

TEST_F(ScrollingTest, FrameNamesStopAtTheFirstGap) {
    Ref<Trees> trees = makeTrees();
    EXPECT_EQ(trees->frameNames(), (std::vector<std::string>{"tree1.png", "tree2.png"}));
}

TEST_F(ScrollingTest, SpawnsAheadOfTheCameraAndReusesThePool) {
    Ref<Trees> trees = makeTrees();
    trees->reset();
    EXPECT_EQ(trees->rightestObjectX(), GameEngineScrollingObjectManager::kNoObject);
    std::set<CCSprite*> sprites;
    const unsigned before = sheetChildren();
    GameEngineCamera* camera = GameEngineCamera::Instance();
    for (int step = 0; step < 1200; ++step) {
        camera->moveXBy(4);
        trees->tick(1.0f / 60);
        const int active = activeCount(trees.get());
        ASSERT_LE(active, 3) << step;
        EXPECT_EQ(sheetChildren(), before + static_cast<unsigned>(active)) << step;
        for (const auto& o : trees->objects()) {
            if (!o->isActive()) continue;
            sprites.insert(o->sprite());
            // Every object is ticked: none stays alive past the left edge.
            EXPECT_GE(o->getWorldEndX(), camera->offset().x) << step;
        }
    }
    // 4800 points scrolled at one tree per 44: many spawns, three sprites.
    EXPECT_GT(trees->spawned, 50);
    EXPECT_EQ(sprites.size(), 3u);
    EXPECT_EQ(trees->objects()[0]->size().width, 8);

    trees->reset();
    EXPECT_EQ(activeCount(trees.get()), 0);
    EXPECT_EQ(sheetChildren(), before);
}

// With a pool that never runs dry each spawn comes as the screen's right edge
// passes the last tree's edge plus the gap (at most one camera step late), so
// every new tree is placed just beyond the right edge.
TEST_F(ScrollingTest, AWidePoolSpawnsEachTreeJustBeyondTheRightEdge) {
    Ref<Trees> trees = makeTrees(16);
    trees->reset();
    GameEngineCamera* camera = GameEngineCamera::Instance();
    int mostAlive = 0;
    for (int step = 0; step < 1200; ++step) {
        camera->moveXBy(4);
        const int before = trees->spawned;
        trees->tick(1.0f / 60);
        ASSERT_LE(trees->spawned, before + 1) << step;
        mostAlive = std::max(mostAlive, activeCount(trees.get()));
        if (trees->spawned == before) continue;
        // Its centre (4 points left of its end), against the right edge.
        const float centre = trees->getRightestObjectX() - 4;
        const float right = camera->offset().x + 480;
        ASSERT_GE(centre, right) << step;
        ASSERT_LE(centre, right + (step == 0 ? 44 : 4)) << step;
    }
    EXPECT_LT(mostAlive, 16);
    // 4800 points at one tree per 48 (its width and the gap).
    EXPECT_NEAR(trees->spawned, 4800 / 48, 2);
}

TEST_F(ScrollingTest, AFullPoolSpawnsNothing) {
    Ref<Trees> trees = makeTrees();
    for (const auto& o : trees->objects()) o->activateWithFrameName("tree1.png", CGPointMake(10, 0));
    trees->setNextObjectDistance(0);
    const float rightest = trees->rightestObjectX();
    trees->tick(1.0f / 60);
    EXPECT_EQ(trees->spawned, 0);
    EXPECT_EQ(trees->rightestObjectX(), rightest);
    // A tie goes to the earlier object.
    EXPECT_EQ(trees->getRightestActiveObject(), trees->objects()[0].get());
    EXPECT_EQ(trees->getRightestObjectX(), 14);
}

TEST_F(ScrollingTest, BeforeTheFirstResetZeroIsNotTheSentinel) {
    Ref<Trees> trees = makeTrees();
    EXPECT_EQ(trees->rightestObjectX(), 0);
    GameEngineCamera::Instance()->moveXTo(-479);
    trees->tick(1.0f / 60);
    EXPECT_EQ(trees->spawned, 1);
    EXPECT_EQ(trees->getRightestObjectX(), 8);  // placed 4 beyond 0 (no gap yet), half of 8 to its edge
}

TEST_F(ScrollingTest, DeactivatingAnInactiveObjectTouchesNoSprite) {
    GameEngineScrollingObject* o = GameEngineScrollingObject::scrollingObject();
    o->deactivate();
    EXPECT_FALSE(o->isActive());
    EXPECT_EQ(o->sprite(), nullptr);
    // An unknown frame is refused and leaves the object inactive.
    o->activateWithFrameName("nothing.png");
    EXPECT_FALSE(o->isActive());
    o->activateWithFrameName("tree2.png");
    ASSERT_TRUE(o->isActive());
    CCSprite* s = o->sprite();
    o->deactivate();
    EXPECT_EQ(s->parent(), nullptr);
    o->deactivate();
    EXPECT_EQ(o->sprite(), s);
}

}  // namespace
