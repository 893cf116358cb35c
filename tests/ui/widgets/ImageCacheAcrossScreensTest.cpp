// Art picked for one screen is not reused on another: the image cache
// forgets it when the screen profile changes, and a test's driver gets the
// screen it asks for even when an earlier window left the display open.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"
#include "WidgetFixtures.h"

TEST(ImageCacheAcrossScreens, AnotherProfileGetsItsOwnScreenAndFreshArt) {
    NSAutoreleasePool pool;
    widgets::CacheScope cache;
    UITestDriver phone("iphone");
    // A key window opens the display at the phone's size.
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    ASSERT_NE(OFImageLoader::loadImage("OFTabBarDivider.png"), nullptr);
    ASSERT_NE(OFImageCache::sharedInstance()->fetch("OFTabBarDivider.png"), nullptr);
    {
        UITestDriver pad("ipad");
        EXPECT_TRUE(VuzoVedev::isLargeScreen());
        EXPECT_GE(UIScreen::mainScreen()->bounds().size.width, 768.0f);
        EXPECT_EQ(OFImageCache::sharedInstance()->fetch("OFTabBarDivider.png"), nullptr);
        ASSERT_NE(OFImageLoader::loadImage("OFTabBarDivider.png"), nullptr);
    }
    // Back on the phone: the phone's screen, and the pad's art is gone again.
    EXPECT_FALSE(VuzoVedev::isLargeScreen());
    EXPECT_EQ(OFImageCache::sharedInstance()->fetch("OFTabBarDivider.png"), nullptr);
    window->setHidden(true);
    window->resignKeyWindow();
}
