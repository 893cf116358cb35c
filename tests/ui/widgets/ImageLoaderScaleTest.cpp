#include <gtest/gtest.h>

#include "CoreGraphics/CGImage.h"
#include "OFImageLoader.h"
#include "../support/ReviewPictures.h"
#include "UIKit/UIImage.h"
#include "UITestDriver.h"

// The dashboard's art comes at the screen's scale: the "@2x" file on a
// retina screen, the plain one elsewhere, the same size in points either way.
TEST(ImageLoaderScale, LoadsTheBundleFileOfTheScreensScale) {
    struct Case {
        const char* profile;
        float scale;
        size_t pixelWidth;
    };
    for (const Case& c : {Case{"iphone-retina", 2.0f, 22}, Case{"iphone", 1.0f, 11}}) {
        SCOPED_TRACE(c.profile);
        UITestDriver driver(c.profile);
        review::ArtBundle art;
        UIImage* image = OFImageLoader::loadImage("OFNavBar.png");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(CGImageGetWidth(image->CGImage()), c.pixelWidth);
        EXPECT_EQ(image->size().width, 11.0f);
        EXPECT_EQ(image->size().height, 44.0f);
    }
}
