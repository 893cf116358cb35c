#pragma once
// The engine extras' test bundle: a default sprite sheet
// "gameEngineSpriteSheetDefault" (64 x 16, opaque white) whose frames are
//   "rope.png"                          20 x 4 at (0, 0)
//   "tree1.png", "tree2.png", "tree4.png"  8 x 8, numbered with a gap at 3
// and a fixture that loads it as the engine's default sheet on a headless GL
// context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/CCArray.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "EngineFixtures.h"
#include "Foundation/NSBundle.h"
#include "GLTestContext.h"
#include "GameEngineBase.h"
#include "GameEngineSpriteSheet.h"

namespace extrasfixtures {

inline bool writeSheet(const std::string& dir) {
    using enginefixtures::frame;
    std::vector<uint8_t> rgba(64 * 16 * 4, 255);
    NSDictionary* frames = NSDictionary::dictionaryWithEntries({
        {"rope.png", frame(0, 0, 20, 4)},
        {"tree1.png", frame(24, 0, 8, 8)},
        {"tree2.png", frame(32, 0, 8, 8)},
        {"tree4.png", frame(40, 0, 8, 8)},
    });
    NSDictionary* sheet = NSDictionary::dictionaryWithEntries({
        {"frames", frames},
        {"metadata", NSDictionary::dictionaryWithEntries({
                         {"format", NSNumber::numberWithInt(2)},
                         {"textureFileName", NSString::stringWithString("gameEngineSpriteSheetDefault.png")},
                     })},
    });
    return fixtures::writeFile(dir + "/gameEngineSpriteSheetDefault.png", fixtures::encodeRGBAPNG(64, 16, rgba)) &&
           sheet->writeToFile(dir + "/gameEngineSpriteSheetDefault.plist", true);
}

}  // namespace extrasfixtures

class ExtrasTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        ASSERT_TRUE(extrasfixtures::writeSheet(bundle.path()));
        previousBundle = NSBundle::mainBundle()->resourcePath();
        NSBundle::setMainBundlePath(bundle.path());
        sheet = GameEngineSpriteSheet::spriteSheetWithFile("gameEngineSpriteSheetDefault");
        ASSERT_NE(sheet, nullptr);
        GameEngineBase::setSpriteSheet(sheet);
    }
    void TearDown() override {
        GameEngineBase::setSpriteSheet(nullptr);
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
        NSBundle::setMainBundlePath(previousBundle);
    }

    unsigned sheetChildren() const {
        CCArray* c = sheet->spriteBatchNode()->children();
        return c ? c->count() : 0;
    }

    GLTestContext gl{64, 64};
    ScratchDir bundle;
    std::string previousBundle;
    GameEngineSpriteSheet* sheet = nullptr;
};
