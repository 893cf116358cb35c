// The particle texture "fire.png".
#include <gtest/gtest.h>

#include "ParticleTexture.h"
#include "RgbaImage.h"
#include "TestPaths.h"

using namespace birdtools;

TEST(ParticleTexture, SoftRoundWhiteBlob) {
    // Even sizes have no single middle pixel, while 7 has one at index 3, so both kinds of centre
    // are covered.
    for (int size : {32, 64, 7}) {
        SCOPED_TRACE(size);
        RgbaImage blob = makeParticleBlob(size);
        ASSERT_EQ(blob.width, size);
        ASSERT_EQ(blob.height, size);
        int c = size / 2;
        EXPECT_GE(blob.alpha(c, c), 200);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = blob.at(x, y);
                ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255);
                // Round and symmetric.
                ASSERT_EQ(p[3], blob.alpha(size - 1 - x, y));
                // Together with the left-right mirror above, equality across the diagonal also
                // implies the top-bottom mirror.
                ASSERT_EQ(p[3], blob.alpha(y, x));
            }
        // Falls off towards the edge and is gone there.
        for (int x = c + 1; x < size; ++x) EXPECT_LE(blob.alpha(x, c), blob.alpha(x - 1, c));
        EXPECT_EQ(blob.alpha(0, 0), 0);
        // With a centre alpha of 200, for example, the edge must stay below 25.
        EXPECT_LT(blob.alpha(size - 1, c), blob.alpha(c, c) / 8);
    }
    EXPECT_EQ(makeParticleBlob(0).width, 0);
}

// Compares decoded pixels rather than file bytes, so a change to makeParticleBlob's output at size
// 64 needs a new fire.png.
TEST(ParticleTexture, CommittedFireImageIsTheBlob) {
    RgbaImage fire;
    std::string error;
    ASSERT_TRUE(readPng(std::string(BIRD_SOURCE_DIR) + "/resources/fire.png", fire, &error)) << error;
    RgbaImage blob = makeParticleBlob(64);
    EXPECT_EQ(fire.width, 64);
    EXPECT_EQ(fire.pixels, blob.pixels);
}
