#include <gtest/gtest.h>

#include "ccContentScale.h"

TEST(ContentScale, EffectiveScaleFollowsIdiom) {
    ccContentScaleFactor = 2.0f;
    ccContentScaleFactorPad = 1.0f;
    EXPECT_EQ(effectiveContentScaleFactor(), 2.0f);
    ccSetDeviceIsPadQuery([] { return true; });
    EXPECT_EQ(effectiveContentScaleFactor(), 1.0f);
    ccContentScaleFactorPad = 2.0f;
    EXPECT_EQ(effectiveContentScaleFactor(), 2.0f);
    ccSetDeviceIsPadQuery(nullptr);
    ccContentScaleFactor = 1.0f;
    ccContentScaleFactorPad = 1.0f;
    EXPECT_EQ(effectiveContentScaleFactor(), 1.0f);
}
