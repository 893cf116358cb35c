/*
 * Checks the geometry, colour and blending that a sprite derives from its texture or sprite frame,
 * and then the pixels it really draws. Setting a rectangle, flip, colour or opacity rebuilds the
 * sprite's quad, so most tests change one property and read the quad back; the drawing tests call
 * visit and probe the framebuffer. Vertices are in pixels with y pointing up, while texture
 * coordinates start at the top of the image. Frames and animations come from shared caches, which
 * have to be filled before a sprite asks for them by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "SpriteSheetFixture.h"
#include "TextureTestSupport.h"

namespace {

// Makes a white texture from an image of the content size. The width and height are not requested
// but expected: content of 100 by 50 must land in a 128 by 64 texture. The premultiplied flag
// picks an image with or without alpha, which decides the blend function a sprite chooses later.
CCTexture2D* blankTexture(unsigned width, unsigned height, CGSize content, bool premultiplied = true) {
    const auto pixels = makePixels(int(content.width), int(content.height), [](int, int) { return kSheetWhite; });
    UIImage* image = makeImage(int(content.width), int(content.height), pixels,
                               premultiplied ? kCGImageAlphaLast : kCGImageAlphaNone);
    CCTexture2D* t = NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* tex) { return tex->initWithImage(image); });
    EXPECT_EQ(t->pixelsWide(), width);
    EXPECT_EQ(t->pixelsHigh(), height);
    return t;
}

ccTex2F uv(float u, float v) { return ccTex2F{u, v}; }
ccVertex3F xy(float x, float y) { return ccVertex3F{x, y, 0}; }

}  // namespace

// The quad covers the content, not the padded texture, so the right and bottom coordinates are
// 100/128 and 50/64 instead of 1. The top left vertex has texture coordinate (0,0) although its y
// is 50, because the two y axes run in opposite directions.
TEST_F(TextureTest, SpriteOfAWholeTextureCoversItsContentInPixels) {
    CCTexture2D* texture = blankTexture(128, 64, CGSizeMake(100, 50));
    CCSprite* sprite = CCSprite::spriteWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->textureRect(), CGRectMake(0, 0, 100, 50));
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(100, 50));
    EXPECT_EQ(sprite->anchorPoint(), CGPointMake(0.5f, 0.5f));
    const ccV3F_C4B_T2F_Quad q = sprite->quad();
    EXPECT_EQ(q.bl.vertices, xy(0, 0));
    EXPECT_EQ(q.br.vertices, xy(100, 0));
    EXPECT_EQ(q.tl.vertices, xy(0, 50));
    EXPECT_EQ(q.tr.vertices, xy(100, 50));
    EXPECT_EQ(q.tl.texCoords, uv(0, 0));
    EXPECT_EQ(q.br.texCoords, uv(100.0f / 128, 50.0f / 64));

    // Changed after the sprite exists, so the rectangle is set again to be measured with the new
    // scale: 100 by 50 pixels become 50 by 25 points.
    ccContentScaleFactor = 2;
    sprite->setTextureRectInPixels(CGRectMake(0, 0, 100, 50), false, CGSizeMake(100, 50));
    EXPECT_EQ(sprite->textureRect(), CGRectMake(0, 0, 50, 25));
    EXPECT_EQ(sprite->quad().tr.vertices, xy(100, 50));  // the quad stays in pixels
}

TEST_F(TextureTest, RotatedAndFlippedTextureCoordinates) {
    CCTexture2D* texture = blankTexture(256, 256, CGSizeMake(256, 256));
    CCSprite* sprite = CCSprite::spriteWithTexture(texture);
    // Edges of the turned rectangle in the texture. The frame is 30 by 40 upright but lies on its
    // side, so it takes 40 across and 30 down: right is 10 + 40 = 50 and bottom is 20 + 30 = 50.
    const float left = 10.0f / 256, right = 50.0f / 256, top = 20.0f / 256, bottom = 50.0f / 256;

    sprite->setTextureRectInPixels(CGRectMake(10, 20, 30, 40), true, CGSizeMake(30, 40));
    ccV3F_C4B_T2F_Quad q = sprite->quad();
    // A quarter turn: going along the sprite's bottom edge moves down the texture, and going up
    // its left side moves right across it.
    EXPECT_EQ(q.bl.texCoords, uv(left, top));
    EXPECT_EQ(q.br.texCoords, uv(left, bottom));
    EXPECT_EQ(q.tl.texCoords, uv(right, top));
    EXPECT_EQ(q.tr.texCoords, uv(right, bottom));

    sprite->setFlipX(true);  // turned: flipping x swaps top and bottom
    q = sprite->quad();
    EXPECT_EQ(q.bl.texCoords, uv(left, bottom));
    EXPECT_EQ(q.tr.texCoords, uv(right, top));
    sprite->setFlipX(true);  // the same value again changes nothing
    EXPECT_EQ(sprite->quad().bl.texCoords, uv(left, bottom));
    sprite->setFlipX(false);
    // Flipping y on and off again must restore the exact coordinates, which shows that a flip is
    // worked out from the rectangle each time and does not pile up.
    sprite->setFlipY(true);
    sprite->setFlipY(false);
    const ccV3F_C4B_T2F_Quad back = sprite->quad();
    EXPECT_EQ(back.bl.texCoords, uv(left, top));
    EXPECT_EQ(back.tr.texCoords, uv(right, bottom));

    // Without rotation the 40 runs downwards, so the bottom edge is 20 + 40 = 60. With y flipped,
    // the lower vertices take the top edge and the upper ones the bottom edge.
    sprite->setTextureRectInPixels(CGRectMake(10, 20, 30, 40), false, CGSizeMake(30, 40));
    sprite->setFlipY(true);
    EXPECT_EQ(sprite->quad().bl.texCoords, uv(left, top));
    EXPECT_EQ(sprite->quad().tl.texCoords, uv(left, 60.0f / 256));
}

// A trimmed frame keeps its original size as the content size, and the quad is placed inside that
// box. Offset zero means centred: (40 - 20) / 2 = 10 on both axes, so the quad runs from 10 to 30.
TEST_F(TextureTest, TrimmedFramesSitAtTheirOffsetInsideTheUntrimmedBox) {
    CCTexture2D* texture = blankTexture(64, 64, CGSizeMake(64, 64));
    CCSpriteFrame* centred = CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, 20, 20), false,
                                                             CGPointZero, CGSizeMake(40, 40));
    CCSprite* sprite = CCSprite::spriteWithSpriteFrame(centred);
    EXPECT_EQ(sprite->offsetPositionInPixels(), CGPointMake(10, 10));
    EXPECT_EQ(sprite->contentSize(), CGSizeMake(40, 40));
    EXPECT_EQ(sprite->quad().bl.vertices, xy(10, 10));
    EXPECT_EQ(sprite->quad().tr.vertices, xy(30, 30));

    CCSpriteFrame* shifted = CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, 20, 20), false,
                                                             CGPointMake(5, 0), CGSizeMake(40, 40));
    // Flipping also mirrors the frame's own offset: 5 becomes -5, and with the centring of 10 the
    // x position is 5. Without the flip it would be 15.
    sprite->setFlipX(true);
    sprite->setDisplayFrame(shifted);
    EXPECT_EQ(sprite->offsetPositionInPixels(), CGPointMake(5, 10));
    EXPECT_TRUE(sprite->isFrameDisplayed(shifted));
    // Same texture and origin, but one pixel taller, so it must not count as the displayed frame.
    EXPECT_FALSE(sprite->isFrameDisplayed(CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, 20, 21))));
    CCSpriteFrame* shown = sprite->displayedFrame();
    EXPECT_EQ(shown->rect(), CGRectMake(0, 0, 20, 20));
    EXPECT_EQ(shown->texture(), texture);
}

TEST_F(TextureTest, ColourIsPremultipliedByOpacityOnlyForPremultipliedTextures) {
    CCSprite* sprite = CCSprite::spriteWithTexture(blankTexture(8, 8, CGSizeMake(8, 8), true));
    EXPECT_EQ(sprite->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_TRUE(sprite->doesOpacityModifyRGB());
    // With premultiplied alpha the quad stores colour times opacity: 255 * 128 / 255 = 128 and 128
    // * 128 / 255 = 64. The color getter must still return the untouched 255, 128, 0, or repeated
    // opacity changes would darken the sprite step by step.
    sprite->setColor(ccc3(255, 128, 0));
    sprite->setOpacity(128);
    EXPECT_EQ(sprite->quad().tl.colors, ccc4(128, 64, 0, 128));
    EXPECT_EQ(sprite->quad().br.colors, ccc4(128, 64, 0, 128));
    EXPECT_EQ(sprite->color(), ccc3(255, 128, 0));
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(sprite->quad().tl.colors, ccc4(255, 128, 0, 128));

    // An image without alpha gives plain alpha blending, where the blend function applies the
    // opacity. Scaling the colour here as well would apply it twice.
    CCSprite* straight = CCSprite::spriteWithTexture(blankTexture(8, 8, CGSizeMake(8, 8), false));
    EXPECT_EQ(straight->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    straight->setColor(ccc3(255, 128, 0));
    straight->setOpacity(128);
    EXPECT_EQ(straight->quad().tl.colors, ccc4(255, 128, 0, 128));

    // A sprite without a texture falls back to plain alpha blending, opaque white and no atlas
    // slot.
    CCSprite* bare = CCSprite::node();
    EXPECT_EQ(bare->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(bare->quad().tl.colors, ccc4(255, 255, 255, 255));
    EXPECT_EQ(bare->atlasIndex(), CCSpriteIndexNotInitialized);

    // Drawn over black, the premultiplied tint shows at half strength.
    sprite->setOpacityModifyRGB(true);
    // The 8 by 8 sprite is centred here and covers 28 to 36, so the probe at 20 must see the
    // background.
    sprite->setPosition(CGPointMake(32, 32));
    sprite->visit();
    expectColorNear(probe(32, 32), {128, 64, 0, 255});
    expectColorNear(probe(20, 20), kSheetBlack);
}

// Draws frames of a packed sheet and reads pixels back, which checks the texture coordinates and
// the vertices together. The probes sit on either side of a sprite's centre so that mirrored or
// turned drawing shows up as swapped colours.
TEST_F(TextureTest, SheetFramesDrawUprightRotatedTrimmedAndFlipped) {
    writeSheet(bundle_);
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("sheet.plist");
    // Draws at once and leaves the sprite visited, so each call needs a position that does not
    // overlap an earlier one.
    auto sprite = [](const char* name, float x, float y, bool flipX = false) {
        CCSprite* s = CCSprite::spriteWithSpriteFrameName(name);
        EXPECT_NE(s, nullptr) << name;
        s->setPosition(CGPointMake(x, y));
        s->setFlipX(flipX);
        s->visit();
        return s;
    };
    sprite("plain.png", 16, 48);
    expectColorNear(probe(13, 48), kSheetRed);
    expectColorNear(probe(18, 48), kSheetGreen);
    sprite("plain.png", 40, 48, true);
    expectColorNear(probe(37, 48), kSheetGreen);
    expectColorNear(probe(42, 48), kSheetRed);

    // Lies turned in the sheet but must appear upright: 8 by 4 around (16,24) covers x 12 to 20
    // and y 22 to 26.
    CCSprite* rot = sprite("rot.png", 16, 24);
    EXPECT_TRUE(rot->textureRectRotated());
    EXPECT_EQ(rot->contentSize(), CGSizeMake(8, 4));
    expectColorNear(probe(13, 22), kSheetBlue);
    expectColorNear(probe(13, 25), kSheetWhite);
    expectColorNear(probe(18, 23), kSheetYellow);
    expectColorNear(probe(16, 27), kSheetBlack);  // above its 4 rows
    sprite("rot.png", 40, 24, true);
    expectColorNear(probe(37, 23), kSheetYellow);
    expectColorNear(probe(42, 22), kSheetBlue);
    expectColorNear(probe(42, 25), kSheetWhite);

    // The untrimmed 16 by 16 box around (20,10) starts at (12,2). Adding the offset (6,2) puts the
    // visible part's corner at (18,4), so the probe at x 16 is in the box but left of the image.
    CCSprite* trim = sprite("trim.png", 20, 10);
    EXPECT_EQ(trim->contentSize(), CGSizeMake(16, 16));
    EXPECT_EQ(trim->offsetPositionInPixels(), CGPointMake(6, 2));
    expectColorNear(probe(22, 8), kSheetMagenta);
    expectColorNear(probe(16, 8), kSheetBlack);  // inside the untrimmed box, trimmed away
    expectColorNear(probe(27, 8), kSheetBlack);
    expectColorNear(probe(22, 13), kSheetBlack);
}

// A sprite looks up animations in two places: its own list, filled by addAnimation, and the shared
// animation cache. Frame indexes start at 0, so with two frames index 1 is the last valid one.
TEST_F(TextureTest, SpriteAnimationsAndFramesByIndex) {
    writeSheet(bundle_);
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    frames->addSpriteFramesWithFile("sheet.plist");
    CCAnimation* walk = CCAnimation::animationWithName("walk", 0.1f);
    walk->addFrame(frames->spriteFrameByName("plain.png"));
    walk->addFrame(frames->spriteFrameByName("trim.png"));

    CCSprite* sprite = CCSprite::spriteWithSpriteFrameName("rot.png");
    sprite->addAnimation(walk);
    EXPECT_EQ(sprite->animationByName("walk"), walk);
    EXPECT_EQ(sprite->animationByName("run"), nullptr);
    sprite->setDisplayFrame("walk", 1);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("trim.png")));
    EXPECT_EQ(assertionReason([&] { sprite->setDisplayFrame("walk", 2); }), "CCSprite#setDisplayFrame. Invalid frame");
    EXPECT_EQ(assertionReason([&] { sprite->animationByName(""); }), "animationName parameter must be non nil");

    // Stored under a key that differs from the animation's own name "walk", so the lookup below
    // can succeed only through the shared cache and its key.
    CCAnimationCache::sharedAnimationCache()->addAnimation(walk, "shared");
    sprite->setDisplayFrameWithAnimationName("shared", 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("plain.png")));
    EXPECT_FALSE(sprite->textureRectRotated());
    EXPECT_EQ(assertionReason([&] { sprite->setDisplayFrameWithAnimationName("nope", 0); }),
              "CCSprite#setDisplayFrameWithAnimationName: Frame not found");
}

// Bad arguments stop at an assertion that names the faulty input, while a file that does not exist
// is an ordinary failure and returns null, so callers of spriteWithFile must check the result.
TEST_F(TextureTest, SpriteCreationChecksItsArguments) {
    EXPECT_EQ(assertionReason([] { CCSprite::spriteWithTexture(nullptr); }), "Invalid texture for sprite");
    EXPECT_EQ(assertionReason([] { CCSprite::spriteWithFile(""); }), "Invalid filename for sprite");
    EXPECT_EQ(assertionReason([] { CCSprite::spriteWithSpriteFrame(nullptr); }), "Invalid spriteFrame for sprite");
    EXPECT_EQ(assertionReason([] { CCSprite::spriteWithSpriteFrameName(""); }), "Invalid spriteFrameName for sprite");
    // The name itself is acceptable here, so the failure comes one step later, when the lookup
    // yields no frame.
    EXPECT_EQ(assertionReason([] { CCSprite::spriteWithSpriteFrameName("unknown"); }),
              "Invalid spriteFrame for sprite");
    EXPECT_EQ(assertionReason([] { CCSprite::spriteWithCGImage(nullptr, "k"); }), "Invalid CGImageRef for sprite");
    EXPECT_EQ(CCSprite::spriteWithFile("missing.png"), nullptr);

    // This sprite belongs to no batch node, which updateTransform requires. For the same reason
    // its description shows atlas index -1.
    CCSprite* sprite = CCSprite::spriteWithTexture(blankTexture(8, 8, CGSizeMake(8, 8)));
    EXPECT_EQ(assertionReason([&] { sprite->updateTransform(); }),
              "updateTransform is only valid when CCSprite is being renderd using an CCSpriteBatchNode");
    const std::string d = sprite->description();
    EXPECT_NE(d.find(" | Rect = (0.00,0.00,8.00,8.00) | tag = -1 | atlasIndex = -1>"), std::string::npos) << d;
}
