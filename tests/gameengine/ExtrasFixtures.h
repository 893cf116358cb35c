#pragma once
// The engine extras' test bundle: a default sprite sheet
// "gameEngineSpriteSheetDefault" (64 x 16, an earth-coloured 4-pixel checker
// that doubles as a ground pattern; the rope brown, the trees green) whose
// frames are
//   "rope.png"                          20 x 4 at (0, 0)
//   "tree1.png", "tree2.png", "tree4.png"  8 x 8, numbered with a gap at 3
// and a fixture that loads it as the engine's default sheet on a headless GL
// context, with the steps of a rendered check: a cleared frame in points,
// the frame read back, and a review picture written where BIRD_REVIEW_DIR says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Support/CCArray.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "EngineFixtures.h"
#include "Foundation/NSBundle.h"
#include "GL/GLES.h"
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
    explicit ExtrasTest(int width = 64, int height = 64) : gl(width, height) {}

    // The folder that becomes the main bundle, holding the default sheet:
    // here a scratch folder the extras' sheet is written to.
    virtual std::string makeBundle() { return extrasfixtures::writeSheet(bundle.path()) ? bundle.path() : ""; }

    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        const std::string dir = makeBundle();
        ASSERT_FALSE(dir.empty());
        previousBundle = NSBundle::mainBundle()->resourcePath();
        NSBundle::setMainBundlePath(dir);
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

    // The engine's 2D frame state over w x h points (one pixel each), cleared
    // to the colour.
    static void beginFrame(int w, int h, float r, float g, float b) {
        glSetUpFrame2D(w, h);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // RGBA rows bottom-up, as GL reads them.
    static std::vector<uint8_t> readFrame(int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // With BIRD_REVIEW_DIR set, the frame is also written there as `name`,
    // top row first.
    static void writeReview(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba) {
        const char* dir = std::getenv("BIRD_REVIEW_DIR");
        if (!dir) return;
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> flipped(rgba.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&rgba[static_cast<size_t>(h - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
        EXPECT_TRUE(fixtures::writeFile(std::string(dir) + "/" + name, fixtures::encodeRGBAPNG(w, h, flipped)));
    }

    unsigned sheetChildren() const {
        CCArray* c = sheet->spriteBatchNode()->children();
        return c ? c->count() : 0;
    }

    GLTestContext gl;
    ScratchDir bundle;
    std::string previousBundle;
    GameEngineSpriteSheet* sheet = nullptr;
};
