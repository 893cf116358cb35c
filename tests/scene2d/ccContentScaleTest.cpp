/*
 * Checks which of two global scale factors applies, the general one or the pad one, as the device
 * changes between phone and pad. The first test answers the pad question through its own query
 * function, the second through device profiles. Both write process-wide state, so they finish with
 * the query removed and the pad factor back at 1.
 */
#include <gtest/gtest.h>

#include "GL/GLDisplay.h"
#include "Platforms/ccPlatformDevice.h"
#include "UIKit/UIDevice.h"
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

// The idiom is learned when the device layer is installed and again at each
// change of device profile, not asked at every conversion.
TEST(ContentScale, IdiomFollowsTheDeviceProfile) {
    if (GLDisplay::shared().isOpen()) GTEST_SKIP() << "profiles change only while the display is closed";
    ASSERT_TRUE(UIDevice::selectProfile("iphone"));
    ccInstallPlatformDevice();
    ccContentScaleFactorPad = 2.0f;
    // The pad factor of 2 must not show on a phone profile. It appears after the switch to ipad
    // below, without a second install call.
    EXPECT_EQ(effectiveContentScaleFactor(), 1.0f);
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    EXPECT_EQ(effectiveContentScaleFactor(), 2.0f);
    ASSERT_TRUE(UIDevice::selectProfile("iphone"));
    EXPECT_EQ(effectiveContentScaleFactor(), 1.0f);
    ccSetDeviceIsPadQuery(nullptr);
    ccContentScaleFactorPad = 1.0f;
}
