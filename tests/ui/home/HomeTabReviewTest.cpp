// Pictures of the home tab and the newsletter screen in the dashboard the
// game opens, on the phone and on the large screen; written to
// tests/ui/review/ with BIRD_WRITE_REVIEW set. The pages must cover the game.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "HomeOverGame.h"
#include "OFControllerLoaderObjC.h"
#include "OFNavigationController.h"
#include "OFNewsLetterController.h"
#include "UIKit/UISwitch.h"

namespace {

// The page's pale background fills most of a box about the screen's centre:
// the game no longer shows through the page.
void expectPageShown(const UprightFrame& f, UIView* view, const char* what) {
    const CGPoint c = UITestDriver::centerOf(view);
    int pale = 0, all = 0;
    for (int y = static_cast<int>(c.y) - 20; y <= static_cast<int>(c.y) + 20; y += 2)
        for (int x = static_cast<int>(c.x) - 40; x <= static_cast<int>(c.x) + 40; x += 2, ++all) {
            const uint8_t* px = f.at(x, y);
            pale += px[0] > 220 && px[1] > 225 && px[2] > 220;
        }
    EXPECT_GT(pale, all / 2) << what << " about " << c.x << "," << c.y;
}

}  // namespace

TEST(HomeTabReview, TheHomeTabAndTheNewsletterOverTheGame) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        NSAutoreleasePool pool;
        HomeOverGame home(profile);
        ASSERT_TRUE(home.ok());
        const std::string suffix = std::string(profile) == "ipad" ? "-large" : "";
        OFMyRivorController* screen = home.openMeTab();
        ASSERT_NE(screen, nullptr);
        VuzoVedev::setPendingFriendsCount(3);
        VuzoVedev::setUnreadIMCount(2, 0, 0);
        home.driver().advance(0.3);
        const UprightFrame homePicture = home.game().picture("home-tab" + suffix + ".png");
        expectPageShown(homePicture, screen->view(), "home");

        home.server().setNewsletterSubscribed("4242", true);
        auto* news = dynamic_cast<OFNewsLetterController*>(OFControllerLoaderObjC::loader()->load("NewsLetter"));
        ASSERT_NE(news, nullptr);
        home.meStack()->pushViewController(news, true);
        home.driver().advance(0.7);
        ASSERT_TRUE(home.spinUntil([&] {
            auto* stack = dynamic_cast<OFNavigationController*>(home.meStack());
            return news->subscriptionSwitch()->isOn() && stack && !stack->loadingController();
        }));
        home.driver().advance(0.5);
        const UprightFrame newsPicture = home.game().picture("newsletter" + suffix + ".png");
        expectPageShown(newsPicture, news->view(), "newsletter");
    }
}
