// The game's unlocks as banners: through the engine's wrapper, the real
// client, its achievement service and the game's notification delegate
// (achievements only), a banner over the game's top window.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "GameEngineStorage.h"
#include "GameEngineVuzovedev.h"
#include "OFAchievementNotificationView.h"
#include "OFClientCallRecord.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

class SocialBannersTest : public testing::Test {
protected:
    void SetUp() override {
        VuzoVedev::shutdown();
        wrapper = NSMakeAutoreleased<GameEngineVuzovedev>([](GameEngineVuzovedev* v) { return v->init(); });
        VuzoVedev::setUserApprovedRivor();
        window = NSMake<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setHidden(true);
        UIWindow::resignKeyWindow();
        for (UIView* v : window->subviews()) v->removeFromSuperview();
        window->release();
        VuzoVedev::_resetHasUserSetRivorAccess();
        VuzoVedev::shutdown();
        OFClientCallRecord::clear();
    }
    std::vector<OFNotificationView*> banners() const {
        std::vector<OFNotificationView*> out;
        for (UIView* v : window->subviews())
            if (auto* b = dynamic_cast<OFNotificationView*>(v)) out.push_back(b);
        return out;
    }
    void turns(int n) {
        for (int i = 0; i < n; ++i) NSRunLoop::mainRunLoop()->runOnce(0);
    }
    NSAutoreleasePool pool;
    GameEngineVuzovedev* wrapper = nullptr;
    UIWindow* window = nullptr;
};

TEST_F(SocialBannersTest, AnUnlockShowsItsBannerOverTheGame) {
    ASSERT_TRUE(VuzoVedev::hasUserApprovedRivor());
    // An id no other test of the program unlocks: an unlock shows once.
    wrapper->unlockAchievement("9990001");
    turns(3);
    auto shown = banners();
    ASSERT_EQ(shown.size(), 1u);
    auto* banner = dynamic_cast<OFAchievementNotificationView*>(shown[0]);
    ASSERT_TRUE(banner);
    // The offline store holds no definition for it: the plain unlock notice.
    EXPECT_EQ(banner->achievement(), nullptr);
    EXPECT_EQ(banner->notice()->text(), "Achievement Unlocked!");
    EXPECT_TRUE(banner->achievementValueText()->isHidden());
    EXPECT_TRUE(banner->parentViewIsRotatedInternally()) << "the game's dashboard is landscape";
}

TEST_F(SocialBannersTest, OtherNoticesReachTheGameAndShowNothing) {
    OFNotification::sharedInstance()->showBackgroundNotice(OFNotificationData::dataWithText("New high score!", 4, 4));
    OFNotification::sharedInstance()->showBackgroundNotice(OFNotificationData::dataWithText("Ann is online", 8, 6));
    turns(3);
    EXPECT_TRUE(banners().empty());
}

}  // namespace
