/*
 * Checks that a sprite batch keeps its flat list of descendants, the sprites' atlas indices and
 * the quads in step, and that it draws the same picture as the sprites would on their own. Setup
 * loads one sprite sheet and keeps its texture, because a batch refuses sprites of another
 * texture. The ordering tests compare the flat list with hand-written tags or with an independent
 * walk of the node tree. The drawing tests read vertices from the atlas or pixels from the frame,
 * and they need a visit first so that pending changes reach the quads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "SpriteSheetFixture.h"
#include "TextureTestSupport.h"

namespace {

class BatchTest : public TextureTest {
protected:
    // The steps depend on each other: the sheet must be written before the frame cache can load
    // it, and loaded before a frame can hand out the texture. The base setup goes first.
    void SetUp() override {
        TextureTest::SetUp();
        writeSheet(bundle_);
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet.plist");
        texture_ = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("plain.png")->texture();
    }

    // The tag is the sprite's identity in the expected lists, so it should be unique within a
    // batch.
    static CCSprite* sprite(int tag, const char* frame = "plain.png") {
        CCSprite* s = CCSprite::spriteWithSpriteFrameName(frame);
        s->setTag(tag);
        return s;
    }

    // The tags of the batch's sprites in atlas order, checking that each
    // sprite's index is its place and the atlas holds one quad per sprite.
    static std::vector<int> order(CCSpriteBatchNode* batch) {
        std::vector<int> tags;
        unsigned i = 0;
        for (NSObject* o : *batch->descendants()) {
            auto* s = static_cast<CCSprite*>(o);
            // The macro evaluates its arguments once, so the increment here advances one place per
            // sprite.
            EXPECT_EQ(s->atlasIndex(), i++) << "tag " << s->tag();
            EXPECT_TRUE(s->usesBatchNode());
            tags.push_back(s->tag());
        }
        // Catches quads left behind by a removal, which the per-sprite index check alone would not
        // notice.
        EXPECT_EQ(batch->textureAtlas()->totalQuads(), batch->descendants()->count());
        return tags;
    }

    // The tags in a depth-first walk by z order below `node`: children with
    // negative z, the node, then the others, each child's subtree whole.
    static void walk(CCNode* node, bool self, std::vector<int>& tags) {
        // A node without children may return a null array, which counts as empty. The walk splits
        // children by the sign of their z but does not sort them, so it relies on the array
        // already being in z order.
        CCArray* children = node->children();
        const unsigned n = children ? children->count() : 0;
        for (unsigned i = 0; i < n; ++i) {
            auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (child->zOrder() < 0) walk(child, true, tags);
        }
        if (self) tags.push_back(node->tag());
        for (unsigned i = 0; i < n; ++i) {
            auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (child->zOrder() >= 0) walk(child, true, tags);
        }
    }
    static std::vector<int> drawingOrder(CCSpriteBatchNode* batch) {
        std::vector<int> tags;
        // The batch itself has no quad, so its own tag is left out of the walk.
        walk(batch, false, tags);
        return tags;
    }

    CCTexture2D* texture_ = nullptr;
};

using Tags = std::vector<int>;

TEST_F(BatchTest, AtlasOrderIsTheDepthFirstWalkByZ) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* a = sprite(1);
    CCSprite* b = sprite(2);
    batch->addChild(a, 0);
    batch->addChild(b, -1);
    EXPECT_EQ(order(batch), (Tags{2, 1}));

    // Children brought along: the negative one, the sprite, the positive one.
    CCSpriteBatchNode* nested = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* parent = sprite(10);
    parent->addChild(sprite(11), -1);
    parent->addChild(sprite(12), 1);
    nested->addChild(parent);
    EXPECT_EQ(order(nested), (Tags{11, 10, 12}));
    // A child added inside the batch finds its place among them.
    parent->addChild(sprite(13), 0);
    EXPECT_EQ(order(nested), (Tags{11, 10, 13, 12}));
    // z is compared among siblings only: 14 is a sibling of 10, so its -5 puts it before 10's
    // whole subtree, including 11, which is a child of 10.
    nested->addChild(sprite(14), -5);
    EXPECT_EQ(order(nested), (Tags{14, 11, 10, 13, 12}));
    parent->removeChild(parent->getChildByTag(11), true);
    EXPECT_EQ(order(nested), (Tags{14, 10, 13, 12}));

    // Removal renumbers.
    CCSpriteBatchNode* three = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* first = sprite(21);
    three->addChild(first);
    three->addChild(sprite(22));
    three->addChild(sprite(23));
    three->removeChild(first, true);
    EXPECT_EQ(order(three), (Tags{22, 23}));
    // A removed sprite must forget its place, or a later change to it could write into a quad that
    // now belongs to another sprite.
    EXPECT_FALSE(first->usesBatchNode());
    EXPECT_EQ(first->atlasIndex(), CCSpriteIndexNotInitialized);

    // Reordering to the same z does nothing; to another z gives fresh places.
    three->reorderChild(three->getChildByTag(22), 0);
    EXPECT_EQ(order(three), (Tags{22, 23}));
    three->reorderChild(three->getChildByTag(22), 3);
    EXPECT_EQ(order(three), (Tags{23, 22}));
    // Going from z 1 to -2 carries 12 across its own parent: it was drawn after 10 and now comes
    // before it, yet stays behind 14, which precedes the whole subtree.
    parent->reorderChild(parent->getChildByTag(12), -2);
    EXPECT_EQ(order(nested), (Tags{14, 12, 10, 13}));

    // Everything out: no quads, and every sprite draws itself again.
    CCSprite* grandchild = static_cast<CCSprite*>(parent->getChildByTag(13));
    // 13 is a child of 10, not of the batch, so its flag shows that clearing the batch reaches
    // below the direct children.
    nested->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(nested->textureAtlas()->totalQuads(), 0u);
    EXPECT_EQ(nested->descendants()->count(), 0u);
    EXPECT_FALSE(parent->usesBatchNode());
    EXPECT_FALSE(grandchild->usesBatchNode());
    nested->visit();
    EXPECT_EQ(probe(4, 4), kSheetBlack);
}

TEST_F(BatchTest, AtlasOrderFollowsTheWalkWhereverAChildIsAdded) {
    // A child below a sprite's existing negative-z children goes before them.
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* parent = sprite(1);
    batch->addChild(parent);
    parent->addChild(sprite(2), -1);
    parent->addChild(sprite(3), -2);
    EXPECT_EQ(order(batch), (Tags{3, 2, 1}));
    // A sibling after a sprite whose children are all behind it comes after the sprite.
    batch->addChild(sprite(4), 0);
    EXPECT_EQ(order(batch), (Tags{3, 2, 1, 4}));
    // Below a negative child that has children of its own.
    static_cast<CCSprite*>(parent->getChildByTag(3))->addChild(sprite(5), -1);
    static_cast<CCSprite*>(parent->getChildByTag(3))->addChild(sprite(6), 1);
    // 7 has to go before 5, the first quad of 3's subtree, and not merely before 3 itself;
    // otherwise it would split that subtree.
    parent->addChild(sprite(7), -3);
    EXPECT_EQ(order(batch), (Tags{7, 5, 3, 6, 2, 1, 4}));
    EXPECT_EQ(order(batch), drawingOrder(batch));

    // Many trees grown in a mixed order, checked after every addition.
    CCSpriteBatchNode* grown = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    std::vector<CCSprite*> placed;
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        // The fixed seed grows the same trees on each run, so a failure can be repeated. Unsigned
        // overflow wraps by definition, and the upper bits are used because the low bits of such a
        // generator repeat after short periods. n must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // The 120 sprites exceed the 29 places a batch starts with, so the order is also checked
    // across atlas growth.
    for (int tag = 100; tag < 220; ++tag) {
        CCSprite* s = sprite(tag);
        const int z = int(next(5)) - 2;
        // The first sprite has no possible parent among the placed ones and goes to the batch.
        // Later ones do so about one time in four; the others land below a random earlier sprite,
        // which makes the trees deep.
        if (placed.empty() || next(4) == 0) grown->addChild(s, z);
        else placed[next(unsigned(placed.size()))]->addChild(s, z);
        placed.push_back(s);
        ASSERT_EQ(order(grown), drawingOrder(grown)) << "after tag " << tag;
    }
    // And after removals and reorders.
    for (int k = 0; k < 20; ++k) {
        CCSprite* s = placed[next(unsigned(placed.size()))];
        // A sprite removed in an earlier step has no parent and is skipped. Its descendants may
        // still have one, so a step can change a subtree outside the batch, which must leave the
        // batch's order alone.
        if (!s->parent()) continue;
        if (k % 2) s->parent()->reorderChild(s, int(next(5)) - 2);
        else s->parent()->removeChild(s, true);
        ASSERT_EQ(order(grown), drawingOrder(grown)) << "step " << k;
    }
}

TEST_F(BatchTest, ABatchBeyondWhatSixteenBitIndicesAddressDrawsEverySprite) {
    // A quad has four vertices, so a 16-bit index reaches at most 65536 / 4 = 16384 quads. The
    // eight extra sprites put the last one past the first kCCTextureAtlasQuadsPerDraw quads.
    const unsigned n = kCCTextureAtlasQuadsPerDraw + 8;
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_, n);
    for (unsigned i = 0; i < n; ++i) {
        CCSprite* s = sprite(int(i));
        // Off screen, but for the last one.
        s->setPosition(i + 1 == n ? CGPointMake(32, 32) : CGPointMake(-50, -50));
        batch->addChild(s);
    }
    EXPECT_EQ(batch->textureAtlas()->capacity(), n);
    batch->visit();
    // Centred on (32, 32), the 8-pixel sprite covers 28 to 36. One probe in each half shows that
    // the texture coordinates arrive as well as the position.
    EXPECT_EQ(probe(30, 32), kSheetRed);
    EXPECT_EQ(probe(34, 32), kSheetGreen);
}

TEST_F(BatchTest, TheAtlasGrowsByAThird) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
    for (int i = 0; i < 29; ++i) batch->addChild(sprite(i));
    EXPECT_EQ(batch->textureAtlas()->capacity(), 29u);
    batch->addChild(sprite(29));
    // The expected capacities fit (capacity + 1) * 4 / 3 in whole numbers: 30 * 4 / 3 = 40.
    EXPECT_EQ(batch->textureAtlas()->capacity(), 40u);
    EXPECT_EQ(order(batch).size(), 30u);

    // Starting from 0, a plain third more would stay 0. With the added one, the steps are 1 * 4 /
    // 3 = 1 and 2 * 4 / 3 = 2.
    CCSpriteBatchNode* empty = CCSpriteBatchNode::batchNodeWithTexture(texture_, 0);
    empty->addChild(sprite(1));
    EXPECT_EQ(empty->textureAtlas()->capacity(), 1u);
    empty->addChild(sprite(2));
    EXPECT_EQ(empty->textureAtlas()->capacity(), 2u);
    EXPECT_EQ(order(empty), (Tags{1, 2}));
}

// 26 sprites on a grid, two of them with a child behind and one in front: 30
// quads, with turned, flipped, scaled and trimmed frames and mixed z orders.
void populate(CCNode* parent, std::vector<CCSprite*>& tops) {
    const char* frames[] = {"plain.png", "rot.png", "trim.png"};
    for (int k = 0; k < 26; ++k) {
        // Frames repeat every 3 sprites and the changes below every 4, so each pairing of the two
        // turns up within 12 sprites.
        CCSprite* s = CCSprite::spriteWithSpriteFrameName(frames[k % 3]);
        // Six columns 10 apart and rows 12 apart: k = 25 is column 1, row 4, at (16, 54).
        s->setPosition(CGPointMake(float(6 + 10 * (k % 6)), float(6 + 12 * (k / 6))));
        if (k % 4 == 1) s->setRotation(90);
        if (k % 4 == 2) s->setFlipX(true);
        if (k % 4 == 3) s->setScale(0.5f);
        // 7 is a half-size rot.png and 14 a mirrored trim.png, so their children also test
        // inherited scaling and flipping.
        const bool withChildren = k == 7 || k == 14;
        if (withChildren && k == 7) {  // children before the sprite joins its parent
            CCSprite* back = CCSprite::spriteWithSpriteFrameName("plain.png");
            back->setPosition(CGPointMake(2, 2));
            s->addChild(back, -1);
        }
        parent->addChild(s, k % 5 == 0 ? -1 : 1);
        if (withChildren && k == 14) {  // and after
            CCSprite* back = CCSprite::spriteWithSpriteFrameName("plain.png");
            back->setPosition(CGPointMake(2, 2));
            s->addChild(back, -1);
        }
        if (withChildren) {
            CCSprite* front = CCSprite::spriteWithSpriteFrameName("plain.png");
            front->setPosition(CGPointMake(6, 0));
            s->addChild(front, 1);
        }
        // Children are not collected, so an index into tops equals k, which the caller relies on
        // when it picks the sprites to change.
        tops.push_back(s);
    }
}

// Both buffers must have the same size, as b is read at a's offsets. A channel may differ by 2 for
// rounding: 100 against 102 matches, 100 against 103 does not. Alpha is ignored, and the break
// counts a pixel once however many channels differ.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                ++n;
                break;
            }
        }
    }
    return n;
}

int litPixels(const std::vector<uint8_t>& a) {
    int n = 0;
    // The comparison adds 0 or 1 per pixel. Alpha is left out, so an opaque black background does
    // not count as lit.
    for (size_t i = 0; i < a.size(); i += 4) n += (a[i] | a[i + 1] | a[i + 2]) != 0;
    return n;
}

TEST_F(BatchTest, ABatchDrawsWhatItsSpritesWouldDrawThemselves) {
    CCNode* plainParent = CCNode::node();
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    std::vector<CCSprite*> plainSprites, batchSprites;
    populate(plainParent, plainSprites);
    populate(batch, batchSprites);
    EXPECT_EQ(batch->descendants()->count(), 30u);
    // The 30th quad no longer fits the initial 29 places, so this picture is drawn from an atlas
    // that has already grown.
    EXPECT_EQ(batch->textureAtlas()->capacity(), 40u);

    auto compare = [&] {
        clear();
        plainParent->visit();
        const std::vector<uint8_t> expected = frame();
        clear();
        batch->visit();
        const std::vector<uint8_t> actual = frame();
        // Two blank frames would also have no differing pixels, so the reference must show a fair
        // amount of drawing first.
        EXPECT_GT(litPixels(expected), 800);
        EXPECT_EQ(differingPixels(expected, actual), 0);
    };
    compare();

    // Moving sprites (parents among them) and changing colour reach the atlas.
    for (std::vector<CCSprite*>* list : {&plainSprites, &batchSprites}) {
        (*list)[7]->setPosition(CGPointMake(30, 30));
        (*list)[14]->setRotation(90);
        (*list)[3]->setOpacity(100);
        (*list)[4]->setColor(ccc3(255, 0, 0));
        (*list)[5]->setVisible(false);
        // New texture coordinates for sprites already in the atlas.
        (*list)[9]->setFlipY(true);
        (*list)[10]->setDisplayFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("rot.png"));
    }
    // The batch has been drawn once already, so a quad that missed one of the changes would still
    // hold its old state and show up as a difference.
    compare();
}

TEST_F(BatchTest, AnInvisibleAncestorCollapsesItsQuads) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* parent = sprite(1);
    parent->setPosition(CGPointMake(20, 20));
    batch->addChild(parent);
    CCSprite* child = sprite(2);
    child->setPosition(CGPointMake(4, 4));
    parent->addChild(child);
    batch->visit();
    EXPECT_NE(batch->textureAtlas()->quads()[1].bl.vertices, (ccVertex3F{0, 0, 0}));

    // The child's own visible flag stays true; its quad must collapse because of the parent alone.
    parent->setVisible(false);
    batch->visit();
    for (int i : {0, 1}) {
        const ccV3F_C4B_T2F_Quad& q = batch->textureAtlas()->quads()[i];
        // With its four corners on one point a quad has no area and draws nothing, while it keeps
        // its place in the atlas and the other indices stay valid.
        for (const ccV3F_C4B_T2F* corner : {&q.tl, &q.bl, &q.tr, &q.br}) EXPECT_EQ(corner->vertices, (ccVertex3F{0, 0, 0}));
    }
    parent->setVisible(true);
    batch->visit();
    // The parent's lower left corner is (20 - 4, 20 - 4) = (16, 16). The child's centre at (4, 4)
    // puts its own corner on the parent's origin, hence the same point.
    EXPECT_EQ(batch->textureAtlas()->quads()[1].bl.vertices, (ccVertex3F{16, 16, 0}));
}

TEST_F(BatchTest, ChildrenTakeOverOnlyTheHonouredPartsOfTheirParentsTransform) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* parent = sprite(1);  // 8 × 8, anchor (4, 4)
    parent->setPosition(CGPointMake(20, 20));
    parent->setRotation(90);
    batch->addChild(parent);
    CCSprite* child = sprite(2);
    child->setPosition(CGPointMake(4, 4));
    parent->addChild(child);

    batch->visit();
    ccVertex3F bl = batch->textureAtlas()->quads()[1].bl.vertices;
    // Unturned, the child's corner lies (-4, -4) from the parent's centre. A clockwise quarter
    // turn maps (x, y) to (y, -x), giving (-4, 4), so the corner moves to (16, 24).
    EXPECT_NEAR(bl.x, 16, 1e-4);  // turned clockwise with the parent
    EXPECT_NEAR(bl.y, 24, 1e-4);

    child->setHonorParentTransform(CC_HONOR_PARENT_TRANSFORM_TRANSLATE);
    // Marked dirty so that the next visit works out the quad again under the new setting.
    child->setDirty(true);
    batch->visit();
    bl = batch->textureAtlas()->quads()[1].bl.vertices;
    EXPECT_NEAR(bl.x, 16, 1e-4);  // only moved with it
    EXPECT_NEAR(bl.y, 16, 1e-4);
}

TEST_F(BatchTest, SpritesOutliveTheirBatch) {
    Ref<CCSprite> survivor = sprite(1);
    // Made without autorelease, so the release below gives up the test's own reference at once,
    // while the Ref keeps the sprite alive beyond the batch.
    CCSpriteBatchNode* batch = NSMake<CCSpriteBatchNode>(
        [&](CCSpriteBatchNode* b) { return b->initWithTexture(texture_, 4); });
    batch->addChild(survivor);
    batch->release();
    EXPECT_FALSE(survivor->usesBatchNode());
    EXPECT_EQ(survivor->textureAtlas(), nullptr);
    survivor->setColor(ccc3(1, 2, 3));  // touches no freed atlas
    survivor->setPosition(CGPointMake(32, 32));
    survivor->visit();
    // The sprite's colour multiplies the texture: on the red half (1, 2, 3) leaves 1 of red and
    // nothing of green or blue.
    expectColorNear(probe(30, 32), {1, 0, 0, 255});
}

TEST_F(BatchTest, MisuseAsserts) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::batchNodeWithTexture(texture_);
    CCSprite* inBatch = sprite(1);
    batch->addChild(inBatch);
    CCTexture2D* other = NSMakeAutoreleased<CCTexture2D>([](CCTexture2D* t) {
        return t->initWithData(nullptr, kCCTexturePixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4));
    });
    CCSprite* stranger = CCSprite::spriteWithTexture(other);

    EXPECT_EQ(assertionReason([&] { batch->addChild(nullptr, 0, 0); }), "Argument must be non-nil");
    EXPECT_EQ(assertionReason([&] { batch->addChild(CCNode::node()); }),
              "CCSpriteBatchNode only supports CCSprites as children");
    EXPECT_EQ(assertionReason([&] { batch->addChild(stranger); }), "CCSprite is not using the same texture id");
    // The texture rule holds at any depth: a sprite already in the batch checks its new children
    // as the batch does.
    EXPECT_EQ(assertionReason([&] { inBatch->addChild(stranger); }), "CCSprite is not using the same texture id");
    EXPECT_EQ(assertionReason([&] { inBatch->addChild(CCNode::node()); }),
              "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
    EXPECT_EQ(assertionReason([&] { batch->removeChild(stranger, true); }),
              "CCSpriteBatchNode doesn't contain the sprite. Can't remove it");
    EXPECT_EQ(assertionReason([&] { batch->reorderChild(stranger, 1); }), "Child doesn't belong to Sprite");
    EXPECT_EQ(assertionReason([&] { inBatch->setTexture(other); }),
              "CCSprite: setTexture doesn't work when the sprite is rendered using a CCSpriteBatchNode");
    EXPECT_EQ(assertionReason([&] { inBatch->draw(); }),
              "If CCSprite is being rendered by CCSpriteBatchNode, CCSprite#draw SHOULD NOT be called");
    EXPECT_EQ(assertionReason([&] { inBatch->setIsRelativeAnchorPoint(false); }),
              "relativeTransformAnchor is invalid in CCSprite");
    EXPECT_EQ(order(batch), (Tags{1}));  // nothing was taken in
    // Unlike adding null, removing null is accepted without an assertion.
    batch->removeChild(nullptr, true);

    // A sprite of the batch not yet placed only marks itself dirty on a colour change.
    CCSprite* loose = CCSprite::spriteWithBatchNode(batch, CGRectMake(0, 0, 8, 8));
    EXPECT_TRUE(loose->usesBatchNode());
    // The flag is cleared first so that the check below sees the effect of the colour change and
    // not an earlier mark.
    loose->setDirty(false);
    loose->setColor(ccc3(1, 2, 3));
    EXPECT_TRUE(loose->dirty());
}

}  // namespace
