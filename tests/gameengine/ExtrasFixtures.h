#pragma once
// The engine extras' test bundle: a default sprite sheet
// "gameEngineSpriteSheetDefault" (64 x 16, an earth-coloured 4-pixel checker
// that doubles as a ground pattern; the rope brown, the trees green) whose
// frames are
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
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            const uint8_t ground[3] = {static_cast<uint8_t>(dark ? 120 : 150), static_cast<uint8_t>(dark ? 90 : 110), 50};
            const uint8_t rope[3] = {200, 40, 30}, tree[3] = {40, 160, 40};
            const uint8_t* c = x < 20 && y < 4 ? rope : x >= 24 && x < 48 && y < 8 ? tree : ground;
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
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
