/*
 * Exercises the shared sprite frame cache and the frames it holds, from dictionaries built in code
 * and from sheet files written into a test bundle. The fixture supplies one blank texture and the
 * shared cache; a test feeds sheets in, looks frames up by name or alias, then checks their
 * geometry and which texture they point at. Because the cache is a singleton that keeps its
 * content between calls, the order of adds and removals inside a test matters, and several steps
 * reload a sheet that an earlier removal emptied. The small helpers at the top build the nested
 * dictionaries that a parsed sheet would give.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSLog.h"
#include "SpriteSheetFixture.h"
#include "TextureTestSupport.h"

namespace {

// Compared with what NSLogCapture collects, so this text has to change together with the warning
// that the cache logs.
const char* const kUnsupported =
    "scene2d: WARNING: format is not supported for CCSpriteFrameCache addSpriteFramesWithDictionary:texture:";

NSString* frameCacheStr(const char* s) { return NSString::stringWithString(s); }
NSNumber* frameCacheNum(double v) { return NSNumber::numberWithDouble(v); }

// Wraps frames the way a sheet does. A null format leaves out the whole "metadata" entry instead
// of storing an empty one, which is how the tests reach format 0. The format is an NSObject
// because a sheet may carry it as a number or as a string.
NSDictionary* sheet(NSDictionary* frames, NSObject* format) {
    if (!format) return NSDictionary::dictionaryWithEntries({{"frames", frames}});
    return NSDictionary::dictionaryWithEntries(
        {{"frames", frames}, {"metadata", NSDictionary::dictionaryWithEntries({{"format", format}})}});
}

// The base SetUp runs first so that its environment is in place before a texture is made. The
// texture is 128 by 128 with null pixel data, which is enough here because the tests compare
// rectangles and texture pointers and draw nothing.
class FrameCacheTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        texture_ = NSMakeAutoreleased<CCTexture2D>([](CCTexture2D* t) {
            return t->initWithData(nullptr, kCCTexturePixelFormat_RGBA8888, 128, 128, CGSizeMake(128, 128));
        });
        cache_ = CCSpriteFrameCache::sharedSpriteFrameCache();
    }
    // Autoreleased, so the fixture borrows it and must not release it.
    CCTexture2D* texture_ = nullptr;
    // Borrowed from the singleton. After a purge the shared cache has to be fetched again instead
    // of being reached through this pointer, as the last test does.
    CCSpriteFrameCache* cache_ = nullptr;
};

// Runs one sheet per format through the same checks. Frames from earlier cases stay in the cache,
// so each case uses a frame name of its own; a repeated name could let a failed add pass on an
// older frame.
TEST_F(FrameCacheTest, SheetFormatsZeroToThree) {
    // Input and expected result of one sheet. The rectangle, offset and original size are in
    // pixels, matching the accessors that are compared below.
    struct Case {
        const char* name;
        NSDictionary* dictionary;
        CGRect rect;
        bool rotated;
        CGPoint offset;
        CGSize original;
    };
    // Format 0 gives an original width of -64 and must yield 64, so the sign is dropped. Formats 1
    // and 2 get identical entries with "rotated" set, yet only format 2 may report it. Format 3
    // takes the origin (2,4) from "textureRect" but the size (10,12) from "spriteSize", so the 99
    // by 99 must not show up; its format is the string "3", which has to be read as a number. The
    // last case has an empty entry and still yields a frame, with everything zero.
    const Case cases[] = {
        {"format 0 (no metadata)",
         sheet(NSDictionary::dictionaryWithEntries({{"f0", NSDictionary::dictionaryWithEntries({
                                                                {"x", frameCacheNum(2)},
                                                                {"y", frameCacheNum(4)},
                                                                {"width", frameCacheNum(10)},
                                                                {"height", frameCacheNum(12)},
                                                                {"offsetX", frameCacheNum(1.5)},
                                                                {"offsetY", frameCacheNum(-2)},
                                                                {"originalWidth", frameCacheNum(-64)},
                                                                {"originalHeight", frameCacheNum(32)},
                                                            })}}),
               nullptr),
         CGRectMake(2, 4, 10, 12), false, CGPointMake(1.5f, -2), CGSizeMake(64, 32)},
        {"format 1 ignores rotation",
         sheet(NSDictionary::dictionaryWithEntries(
                   {{"f1", NSDictionary::dictionaryWithEntries({{"frame", frameCacheStr("{{2,4},{10,12}}")},
                                                                {"offset", frameCacheStr("{1,-1}")},
                                                                {"rotated", NSNumber::numberWithBool(true)},
                                                                {"sourceSize", frameCacheStr("{20,30}")}})}}),
               frameCacheNum(1)),
         CGRectMake(2, 4, 10, 12), false, CGPointMake(1, -1), CGSizeMake(20, 30)},
        {"format 2",
         sheet(NSDictionary::dictionaryWithEntries(
                   {{"f2", NSDictionary::dictionaryWithEntries({{"frame", frameCacheStr("{{2,4},{10,12}}")},
                                                                {"offset", frameCacheStr("{1,-1}")},
                                                                {"rotated", NSNumber::numberWithBool(true)},
                                                                {"sourceSize", frameCacheStr("{20,30}")}})}}),
               frameCacheNum(2)),
         CGRectMake(2, 4, 10, 12), true, CGPointMake(1, -1), CGSizeMake(20, 30)},
        {"format 3 (a string format)",
         sheet(NSDictionary::dictionaryWithEntries(
                   {{"f3", NSDictionary::dictionaryWithEntries(
                               {{"spriteSize", frameCacheStr("{10,12}")},
                                {"textureRect", frameCacheStr("{{2,4},{99,99}}")},
                                {"spriteOffset", frameCacheStr("{3,4}")},
                                {"spriteSourceSize", frameCacheStr("{30,40}")},
                                {"textureRotated", NSNumber::numberWithBool(true)},
                                {"aliases", NSArray::arrayWithObjects({frameCacheStr("one"), frameCacheStr("two"), frameCacheNum(3)})}})}}),
               frameCacheStr("3")),
         CGRectMake(2, 4, 10, 12), true, CGPointMake(3, 4), CGSizeMake(30, 40)},
        {"missing keys read as zero",
         sheet(NSDictionary::dictionaryWithEntries({{"empty", NSDictionary::dictionary()}}), frameCacheNum(2)), CGRectZero,
         false, CGPointZero, CGSizeZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache_->addSpriteFramesWithDictionary(c.dictionary, texture_);
        // Takes the first key as the frame to check, so a case must hold exactly one frame; with
        // more, the others would go unchecked.
        const std::string name = c.dictionary->dictionaryForKey("frames")->allKeys().front();
        CCSpriteFrame* frame = cache_->spriteFrameByName(name);
        // A fatal check, since the lines after it dereference the frame. When it fails, the
        // remaining cases do not run.
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->rectInPixels(), c.rect);
        EXPECT_EQ(frame->rotated(), c.rotated);
        EXPECT_EQ(frame->offsetInPixels(), c.offset);
        EXPECT_EQ(frame->originalSizeInPixels(), c.original);
        EXPECT_EQ(frame->texture(), texture_);
    }
    EXPECT_EQ(cache_->spriteFrameByName("one"), cache_->spriteFrameByName("f3")) << "aliases came with format 3";
    // The third alias in the format 3 entry is the number 3, not a string, and must not become a
    // name that finds the frame.
    EXPECT_EQ(cache_->spriteFrameByName("3"), nullptr);
}

// A refused format rejects the whole sheet, while a bad entry in an accepted sheet costs only that
// entry.
TEST_F(FrameCacheTest, UnsupportedFormatsAndBadEntriesAreRefused) {
    NSDictionary* frames = NSDictionary::dictionaryWithEntries({
        {"good", NSDictionary::dictionaryWithEntries({{"frame", frameCacheStr("{{1,2},{3,4}}")}})},
        {"not a dictionary", frameCacheStr("{{1,2},{3,4}}")},
    });
    // The two values lie just outside both ends of the accepted range of 0 to 3.
    for (NSObject* format : {static_cast<NSObject*>(frameCacheNum(4)), static_cast<NSObject*>(frameCacheNum(-1))}) {
        // Declared inside the loop so that the warning for format 4 cannot satisfy the check for
        // format -1.
        NSLogCapture log;
        cache_->addSpriteFramesWithDictionary(sheet(frames, format), texture_);
        EXPECT_TRUE(log.contains(kUnsupported));
        EXPECT_EQ(cache_->spriteFrameByName("good"), nullptr);
    }
    // Covers the accepted sheet, the empty dictionary and the null one together: the skipped
    // string entry and both empty inputs must pass without a log line.
    NSLogCapture quiet;
    cache_->addSpriteFramesWithDictionary(sheet(frames, frameCacheNum(1)), texture_);
    EXPECT_NE(cache_->spriteFrameByName("good"), nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("not a dictionary"), nullptr);
    cache_->addSpriteFramesWithDictionary(NSDictionary::dictionary(), texture_);
    cache_->addSpriteFramesWithDictionary(nullptr, texture_);
    EXPECT_TRUE(quiet.lines().empty());
    // Only "good" may be counted, so neither the refused sheets nor the string entry left a frame
    // behind. The two spaces before the 1 are part of the expected text.
    EXPECT_NE(cache_->description().find(" | num of sprite frames =  1>"), std::string::npos) << cache_->description();
}

// An alias is a second name that leads to the real one. Plain lookup follows it, sprite creation
// does not, and removal behaves differently depending on which of the two names is given.
TEST_F(FrameCacheTest, AliasesFindFramesAndGoWithThemByAliasOnly) {
    // Builds a frames dictionary with one entry that has aliases and no geometry. Missing keys
    // read as zero, so a usable frame still results.
    auto aliased = [](const char* target, std::initializer_list<NSObject*> aliases) {
        return NSDictionary::dictionaryWithEntries(
            {{target, NSDictionary::dictionaryWithEntries({{"aliases", NSArray::arrayWithObjects(aliases)}})}});
    };
    cache_->addSpriteFramesWithDictionary(sheet(aliased("hero.png", {frameCacheStr("player")}), frameCacheNum(3)), texture_);
    cache_->addSpriteFramesWithDictionary(sheet(aliased("villain.png", {frameCacheStr("enemy")}), frameCacheNum(3)), texture_);
    CCSpriteFrame* hero = cache_->spriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("player"), hero);
    // The same alias that the lookup above resolved fails here, because this call accepts just the
    // frame's own name.
    EXPECT_EQ(assertionReason([&] { cache_->createSpriteWithFrameName("player"); }), "Invalid spriteFrame for sprite");
    EXPECT_NE(cache_->createSpriteWithFrameName("hero.png"), nullptr);

    // Removing by alias takes away the frame behind it, so the real name stops working too.
    cache_->removeSpriteFrameByName("player");
    EXPECT_EQ(cache_->spriteFrameByName("hero.png"), nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("player"), nullptr);

    // Removing by the real name makes the alias find nothing, but the alias entry itself stays.
    cache_->removeSpriteFrameByName("villain.png");
    EXPECT_EQ(cache_->spriteFrameByName("enemy"), nullptr);
    // Added again with an empty alias list, so a later hit on "enemy" can come only from the entry
    // kept since the first add.
    cache_->addSpriteFramesWithDictionary(sheet(aliased("villain.png", {}), frameCacheNum(3)), texture_);
    EXPECT_NE(cache_->spriteFrameByName("enemy"), nullptr) << "the alias stayed and finds the frame again";
    cache_->removeSpriteFrameByName("");
}

// Frames store pixels and convert to points through the content scale. At scale 2 a point is two
// pixels, so 64 by 32 pixels read as 32 by 16 points.
TEST_F(FrameCacheTest, FrameRectsInPointsFollowTheScale) {
    ccContentScaleFactor = 2;
    CCSpriteFrame* frame =
        CCSpriteFrame::frameWithTexture(texture_, CGRectMake(0, 0, 64, 32), false, CGPointZero, CGSizeMake(64, 32));
    EXPECT_EQ(frame->rect(), CGRectMake(0, 0, 32, 16));
    // Set in points: 10 becomes 20 pixels. The next setter takes pixels, so there 2 and 4 read
    // back as 1 and 2 points.
    frame->setRect(CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(frame->rectInPixels(), CGRectMake(0, 0, 20, 20));
    frame->setRectInPixels(CGRectMake(2, 2, 4, 4));
    EXPECT_EQ(frame->rect(), CGRectMake(1, 1, 2, 2));

    // The copy comes back already owned by the caller, so adopt takes that reference over without
    // adding another, which would leak the frame. The copy is a new frame that shares the texture.
    Ref<CCSpriteFrame> copy = Ref<CCSpriteFrame>::adopt(static_cast<CCSpriteFrame*>(frame->copy()));
    EXPECT_NE(copy.get(), frame);
    EXPECT_EQ(copy->texture(), texture_);
    EXPECT_EQ(copy->rectInPixels(), frame->rectInPixels());
    EXPECT_EQ(copy->originalSizeInPixels(), CGSizeMake(64, 32));
    // The rectangle is printed in points: pixels (2,2,4,4) appear as (1.00,1.00,2.00,2.00).
    const std::string d = frame->description();
    EXPECT_NE(d.find("| TextureName=" + std::to_string(texture_->name()) + ", Rect = (1.00,1.00,2.00,2.00)>"),
              std::string::npos)
        << d;
}

// Follows how a texture is chosen for a sheet file: an explicit argument, the name in the
// metadata, or the sheet's own name. A metadata name is resolved against the sheet's folder, not
// the bundle root.
TEST_F(FrameCacheTest, SheetFilesFindTheirTextureBesideThem) {
    std::filesystem::create_directories(bundle_.file("sheets"));
    const auto png = fixtures::encodeRGBAPNG(32, 32, sheetPixels());
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("sheets/hero.png"), png));
    ASSERT_TRUE(sheetDictionary()->writeToFile(bundle_.file("sheets/hero.plist"), true));
    // Works on a mutable copy, replacing just the metadata, so the frames are the same as in
    // hero.plist while the texture name now points to a file that exists.
    NSMutableDictionary* renamed = NSMutableDictionary::dictionaryWithDictionary(sheetDictionary());
    renamed->setObject(NSDictionary::dictionaryWithEntries({{"format", frameCacheNum(2)}, {"textureFileName", frameCacheStr("hero.png")}}),
                       "metadata");
    ASSERT_TRUE(renamed->writeToFile(bundle_.file("sheets/named.plist"), true));
    ASSERT_TRUE(sheet(NSDictionary::dictionaryWithEntries(
                          {{"bare", NSDictionary::dictionaryWithEntries({{"x", frameCacheNum(1)}})}}),
                      nullptr)
                    ->writeToFile(bundle_.file("bare.plist"), true));
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("bare.png"), png));

    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    cache_->addSpriteFramesWithFile("sheets/named.plist");  // "textureFileName" beside the sheet
    ASSERT_NE(cache_->spriteFrameByName("rot.png"), nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("rot.png")->texture(), textures->textureForKey("sheets/hero.png"));
    EXPECT_EQ(textures->textureForKey("sheets/sheet.png"), nullptr);

    cache_->addSpriteFramesWithFile("bare.plist");  // no metadata: the sheet's name with "png"
    ASSERT_NE(cache_->spriteFrameByName("bare"), nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("bare")->texture(), textures->textureForKey("bare.png"));

    // Clears "rot.png" left by named.plist; otherwise the next lookup would find that one and hide
    // the refusal.
    cache_->removeSpriteFrames();
    cache_->addSpriteFramesWithFile("sheets/hero.plist");  // names "sheet.png", which is not there
    EXPECT_EQ(cache_->spriteFrameByName("rot.png"), nullptr);
    // The same sheet now works, because the given path replaces the name in its metadata. This
    // path is written from the bundle root.
    cache_->addSpriteFramesWithFile("sheets/hero.plist", "sheets/hero.png");
    EXPECT_NE(cache_->spriteFrameByName("rot.png"), nullptr);
    EXPECT_EQ(assertionReason([&] { cache_->addSpriteFramesWithFile("sheets/hero.plist", std::string()); }),
              "Invalid texture file name");

    // A sheet that cannot be read adds nothing but still loads the texture named after it.
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("broken.plist"), {'<', 'x'}));
    ASSERT_TRUE(fixtures::writeFile(bundle_.file("broken.png"), png));
    cache_->addSpriteFramesWithFile("broken.plist");
    EXPECT_NE(textures->textureForKey("broken.png"), nullptr);
}

// Compares the ways to drop frames in bulk: by use, by the names listed in a file, by texture, and
// by purging the cache.
TEST_F(FrameCacheTest, RemovalByUseFileAndTexture) {
    writeSheet(bundle_);
    cache_->addSpriteFramesWithFile("sheet.plist");
    cache_->addSpriteFrame(CCSpriteFrame::frameWithTexture(texture_, CGRectMake(0, 0, 4, 4)), "own");

    // Adds a second reference beside the cache's own, which marks the frame as used. That is why
    // it survives the next call while "rot.png" goes, and why the count afterwards is 2.
    Ref<CCSpriteFrame> held = cache_->spriteFrameByName("plain.png");
    cache_->removeUnusedSpriteFrames();
    EXPECT_EQ(cache_->spriteFrameByName("plain.png"), held.get());
    EXPECT_EQ(cache_->spriteFrameByName("rot.png"), nullptr);
    EXPECT_EQ(held->retainCount(), 2u);

    // Loads the sheet again because the removal of unused frames has just taken part of it. "own"
    // is not listed in the file and must stay.
    cache_->addSpriteFramesWithFile("sheet.plist");
    cache_->removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(cache_->spriteFrameByName("plain.png"), nullptr);
    EXPECT_EQ(cache_->spriteFrameByName("trim.png"), nullptr);
    EXPECT_NE(cache_->spriteFrameByName("own"), nullptr);

    cache_->addSpriteFramesWithFile("sheet.plist");
    // "own" was cut from texture_, while the sheet's frames use the sheet's image, so just "own"
    // goes.
    cache_->removeSpriteFramesFromTexture(texture_);
    EXPECT_EQ(cache_->spriteFrameByName("own"), nullptr);
    EXPECT_NE(cache_->spriteFrameByName("trim.png"), nullptr);

    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    // Asking for the shared cache after the purge creates a new, empty one. The assertion below
    // depends on this call, since a second instance can be refused only while a first exists.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("trim.png"), nullptr);
    EXPECT_EQ(assertionReason([] { new CCSpriteFrameCache(); }),
              "Attempted to allocate a second instance of a singleton.");
}

}  // namespace
