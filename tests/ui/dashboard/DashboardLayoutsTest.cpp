// The dashboard's layout files as the loader finds them: the root in each
// screen variant with its overlay and container, the content frame's
// border and the banner strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFBannerFrame.h"
#include "OFContentFrameView.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedContentWrapperView.h"
#include "OFRootController.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

TEST(DashboardLayouts, TheRootComesFromItsLayoutInEachScreenVariant) {
    NSAutoreleasePool pool;
    struct Case {
        const char* profile;
        int orientation;
        float width, height;
    };
    const Case cases[] = {{"iphone", 1, 320, 480}, {"iphone", 3, 480, 320}, {"ipad", 3, 1024, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.orientation));
        UITestDriver driver(c.profile, c.orientation);
        const int saved = VuzoVedev::getDashboardOrientation();
        VuzoVedev::setDashboardOrientation(c.orientation);
        auto* root = dynamic_cast<OFRootController*>(OFControllerLoaderObjC::loader()->load("Root"));
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->isViewLoaded());
        ASSERT_NE(root->containerView(), nullptr);
        ASSERT_NE(root->bgOverlay(), nullptr);
        EXPECT_EQ(root->view()->frame().size.width, c.width);
        EXPECT_EQ(root->view()->frame().size.height, c.height);
        // The overlay lies under the container and dims what is behind it.
        EXPECT_EQ(root->bgOverlay()->superview(), root->view());
        EXPECT_EQ(root->containerView()->superview(), root->view());
        const auto& subviews = root->view()->subviews();
        EXPECT_LT(std::find(subviews.begin(), subviews.end(), root->bgOverlay()) - subviews.begin(),
                  std::find(subviews.begin(), subviews.end(), root->containerView()) - subviews.begin());
        EXPECT_GT(root->bgOverlay()->backgroundColor()->alpha(), 0.3f);
        // The large screen's shadow is set up as for a root that loads its view itself.
        EXPECT_EQ(root->bgDropShadow() != nullptr, VuzoVedev::isLargeScreen());
        VuzoVedev::setDashboardOrientation(saved);
    }
}

TEST(DashboardLayouts, TheContentFrameAndTheBannerStripCarryTheBorder) {
    NSAutoreleasePool pool;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        UITestDriver driver(profile, 3);
        auto* border = dynamic_cast<OFContentFrameView*>(OFControllerLoaderObjC::loader()->loadView("ContentFrame"));
        ASSERT_NE(border, nullptr);
        ASSERT_NE(border->image(), nullptr);
        // Round corners only on the large screen, until a stack says otherwise.
        EXPECT_EQ(border->roundedCorners(), VuzoVedev::isLargeScreen());
        EXPECT_FALSE(border->isUserInteractionEnabled());
        const UIEdgeInsets insets = OFContentFrameView::getContentInsets();
        EXPECT_EQ(insets.top, 8.0f);
        EXPECT_EQ(insets.left, 6.0f);
        EXPECT_EQ(insets.right, 6.0f);
        EXPECT_EQ(insets.bottom, VuzoVedev::isLargeScreen() ? 0.0f : 8.0f);

        auto* strip = dynamic_cast<OFBannerFrame*>(OFControllerLoaderObjC::loader()->loadView("BannerFrame"));
        ASSERT_NE(strip, nullptr);
        OFContentFrameView* stripBorder = nullptr;
        int borders = 0;
        for (UIView* v : strip->subviews())
            if (auto* b = dynamic_cast<OFContentFrameView*>(v)) {
                stripBorder = b;
                ++borders;
            }
        EXPECT_EQ(borders, 1);
        ASSERT_NE(stripBorder, nullptr);
        EXPECT_FALSE(stripBorder->roundedCorners());
        // A banner goes behind the border, inside its insets, and follows the strip's size.
        auto* banner = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 10, 10)); });
        strip->setBannerSubview(banner);
        EXPECT_EQ(strip->subviews().front(), static_cast<UIView*>(strip->wrapperView()));
        strip->setFrame(CGRectMake(0, 0, 640, 78));
        EXPECT_EQ(banner->frame().origin.x, 6.0f);
        EXPECT_EQ(banner->frame().origin.y, 8.0f);
        EXPECT_EQ(banner->frame().size.width, 640.0f - 12.0f);
        EXPECT_EQ(banner->frame().size.height, 78.0f - 8.0f - insets.bottom);
        strip->setBannerSubview(nullptr);
        EXPECT_EQ(banner->superview(), nullptr);
        EXPECT_EQ(strip->wrapperView(), nullptr);
    }
}
