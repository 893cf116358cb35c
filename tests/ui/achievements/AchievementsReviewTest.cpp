// Review pictures of the achievements screens through the real dashboard
// opened from the game, over a frame of the game, on the phone and the large
// screen: the player's own list from the offline store (unlocked, in progress
// with its bar, secret), another player's compared through the loopback
// server, the share picker and the social post the picker opens with both
// networks linked, and the game's own post with none linked. With
// BIRD_WRITE_REVIEW set they are written to tests/ui/review/.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFAchievement.h"
#include "OFAchievementListController.h"
#include "OFAchievementService.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameProfilePageInfo.h"
#include "OFPaginatedSeries.h"
#include "OFSelectAchievementToShareController.h"
#include "OFSendSocialNotificationController.h"
#include "OFSendSocialNotificationSubmitTextCell.h"
#include "OFSocialNotificationApi.h"
#include "OFSocialNotificationService.h"
#include "OFUsersCredentialService.h"
#include "OFTableSectionDescription.h"
#include "SocialTestServer.h"
#include "SocialTestServerPeopleRoutes.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"
#include "../support/LocalLeaderboards.h"
#include "../support/ServedScores.h"

namespace {

// The game's own achievements as its offline config names them; one is made
// secret here so that the list shows how a secret reads.
struct Stored {
    const char* id;
    const char* title;
    const char* description;
    unsigned gamerscore;
    bool secret;
    double percent;  // the player's progress
};
constexpr Stored kStored[] = {
    {"974032", "First flight", "Finish your first flight", 10, false, 100},
    {"974052", "Frequent flyer", "Play 25 games", 20, false, 42.5},
    {"974072", "Old bird", "Play 100 games", 40, true, 0},
    {"974092", "First gift", "Collect your first gift", 10, false, 100},
    {"974112", "Gift hoarder", "Collect 100 gifts", 30, false, 0},
};

bool storeAchievements() {
    NSMutableArray* defs = NSMutableArray::array();
    unsigned position = 0;
    for (const Stored& s : kStored) {
        OFAchievement* a = NSCreate<OFAchievement>();
        a->setResourceId(s.id);
        a->title = s.title;
        a->description = s.description;
        a->gamerscore = s.gamerscore;
        a->isSecret = s.secret;
        a->position = ++position;
        a->startVersion = "0000.00.00";
        a->endVersion = "9999.99.99";
        defs->addObject(a);
    }
    if (!OFAchievementService::synchAchievementsList(defs, {})) return false;
    for (const Stored& s : kStored)
        if (s.percent > 0 && !OFAchievementService::localUpdateAchievement(s.id, "77", s.percent)) return false;
    return true;
}

std::string achievementsSectionsOf(OFTableControllerHelper* list) {
    std::string out;
    if (!list || !list->sections()) return "<none>";
    for (NSObject* o : *list->sections()) {
        auto* s = static_cast<OFTableSectionDescription*>(o);
        const unsigned rows = s->page() ? s->page()->count() : s->staticCellCount();
        out += (out.empty() ? "" : " ") + s->title() + ":" + std::to_string(rows);
    }
    return out;
}

// The client signed in to the loopback server as "Mira" (77) with the game's
// page and achievements in its store, over the game.
struct AchievementsOverGame {
    explicit AchievementsOverGame(const std::string& profile)
        : game(profile, {.approved = true, .loggedIn = true, .online = true}), served(game.driver()) {
        // The name the game gives the client when it starts it.
        VuzoVedev::setApplicationDisplayName("Bird Game");
        OFGameProfilePageInfo* info = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        info->setResourceId("5");
        VuzoVedev::setLocalGameProfileInfo(info);
        stored = storeAchievements();
        people = installPeopleRoutes(served.server());
        start<OFAchievementService>();
        start<OFUsersCredentialService>();
        start<OFSocialNotificationService>();
    }
    ~AchievementsOverGame() {
        if (VuzoVedev::getRootController()) game.close();
        for (auto& stop : stops) stop();
        VuzoVedev::setLocalGameProfileInfo(nullptr);
    }
    UINavigationController* nav() const { return VuzoVedev::getActiveNavigationController(); }
    template <class T>
    T* top() const {
        return nav() ? dynamic_cast<T*>(nav()->topViewController()) : nullptr;
    }

    template <class S>
    void start() {
        if (S::sharedInstance()) return;
        S::initializeService();
        stops.push_back([] { S::shutdownService(); });
    }

    DashboardOverGame game;
    LocalLeaderboards store{{}};
    ServedScores served;
    bool stored = false;
    std::shared_ptr<PeopleRoutes> people;
    std::vector<std::function<void()>> stops;
};

}  // namespace

TEST(AchievementsReview, TheListComparisonSharePickerAndPostOverTheGame) {
    NSAutoreleasePool pool;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        AchievementsOverGame a(profile);
        ASSERT_TRUE(a.game.ok());
        ASSERT_TRUE(a.store.ok());
        ASSERT_TRUE(a.stored);
        UITestDriver& d = a.game.driver();
        installSocialPostRoutes(a.served.server(), [] {
            SocialPostScript s;
            s.linked = {"twitter", "fbconnect"};
            return s;
        }());

        // The game's Achievements button: the list over the game's page.
        VuzoVedev::launchDashboardWithAchievementsPage();
        d.advance(0.7);
        auto* list = a.top<OFAchievementListController>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil(d, [&] { return list->sections() != nullptr; }));
        d.settle(3);
        EXPECT_EQ(achievementsSectionsOf(list), ":1 2/5 Achievements Unlocked:5");
        a.game.picture("achievements-list" + suffix);
        // Further down: the bar of the one in progress and the secret.
        list->tableView()->setContentOffset(CGPointMake(0, list->tableView()->maximumContentOffset().y));
        d.settle(3);
        a.game.picture("achievements-list-end" + suffix);
        list->tableView()->setContentOffset(CGPointMake(0, 0));
        d.settle(3);

        // The share row opens the picker: the unlocked ones under "share all".
        UIView* shareRow = d.findByText("Share your achievements with your friends");
        ASSERT_TRUE(shareRow);
        d.tap(shareRow);
        d.settle(3);
        auto* picker = a.top<OFSelectAchievementToShareController>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(achievementsSectionsOf(picker), ":2");
        a.game.picture("achievements-share-picker" + suffix);

        // One of them: the post with both networks linked, checked.
        UIView* row = d.findByText("First gift");
        ASSERT_TRUE(row);
        d.tap(row);
        d.settle(3);
        auto* post = a.top<OFSendSocialNotificationController>();
        ASSERT_TRUE(post);
        ASSERT_TRUE(waitUntil(d, [&] { return post->networkRow(OFSendSocialNotificationController::kTwitter) != nullptr; }));
        d.settle(3);
        EXPECT_TRUE(post->sendButton()->isEnabled());
        EXPECT_TRUE(d.findByText("I unlocked the achievement First gift in Bird Game."));
        const UprightFrame postPicture = a.game.picture("social-post-linked" + suffix);
        // The fixed text stands out on the cell's dark background: its
        // letters are near white.
        UILabel* fixed = post->submitTextCell()->prePopulatedText();
        const CGRect r = fixed->convertRectToView(fixed->bounds(), nullptr);
        const CGPoint p0 = UITestDriver::landscapePoint(CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r)));
        const CGPoint p1 = UITestDriver::landscapePoint(CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r)));
        const int x0 = static_cast<int>(std::min(p0.x, p1.x)), x1 = static_cast<int>(std::max(p0.x, p1.x));
        const int y0 = static_cast<int>(std::min(p0.y, p1.y)), y1 = static_cast<int>(std::max(p0.y, p1.y));
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= postPicture.w && y1 <= postPicture.h);
        EXPECT_GT(postPicture.count(x0, y0, x1, y1, [](const uint8_t* px) { return px[0] + px[1] + px[2] > 690; }), 50);

        // Back to the list, and Ann's achievements beside the player's.
        a.nav()->popToRootViewControllerAnimated(false);
        d.settle(3);
        a.served.server().defineAchievement({"974032", "First flight", "Finish your first flight", 10});
        a.served.server().defineAchievement({"974052", "Frequent flyer", "Play 25 games", 20});
        a.served.server().defineAchievement({"974092", "First gift", "Collect your first gift", 10});
        a.served.server().setAchievement({"77", "974032", 100});
        a.served.server().setAchievement({"2", "974032", 100});
        a.served.server().setAchievement({"2", "974052", 100});
        NSMutableDictionary* params = NSMutableDictionary::dictionary();
        params->setObject(NSString::stringWithString("2"), "user_id");
        params->setObject(NSString::stringWithString("Ann Lee"), "user_name");
        auto* compared = dynamic_cast<OFAchievementListController*>(
            OFControllerLoaderObjC::loader()->load("AchievementList", params, nullptr));
        ASSERT_TRUE(compared);
        a.nav()->pushViewController(compared, false);
        compared->postPushAchievementListController();
        ASSERT_TRUE(waitUntil(d, [&] { return compared->sections() && compared->comparingUserForBannerCell(); }));
        d.settle(3);
        EXPECT_TRUE(compared->isComparingToOtherUser());
        a.game.picture("achievements-compare" + suffix);
    }
}

constexpr const char* kNotLinked =
    "Link your Twitter or Facebook account below to post about this game to your friends.";

// The game's own post (the launcher the game's brag calls) for a player
// without a linked network: the game's icon, what to link, and
// "Send" disabled.
TEST(AchievementsReview, TheGamesPostWithNoNetworkLinkedOverTheGame) {
    NSAutoreleasePool pool;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        AchievementsOverGame a(profile);
        ASSERT_TRUE(a.game.ok());
        installSocialPostRoutes(a.served.server(), SocialPostScript{});
        OFSocialNotificationApi::sendWithPrepopulatedText("I flew 1,240 m through the cave in Bird Game.", "", "");
        UITestDriver& d = a.game.driver();
        d.advance(0.7);
        auto* post = a.top<OFSendSocialNotificationController>();
        ASSERT_TRUE(post);
        ASSERT_TRUE(waitUntil(d, [&] { return d.findByText(kNotLinked) != nullptr; }));
        d.settle(3);
        EXPECT_FALSE(post->sendButton()->isEnabled());
        a.game.picture(std::string("social-post-not-linked-") + profile + ".png");
    }
}
