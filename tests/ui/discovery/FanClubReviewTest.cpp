// Review pictures of the fan club on the dashboard the game opens, on the
// phone and on the large screen, held sideways: the menu reached from the
// game's page on "This Game", and the favourite form behind its first row
// with the game a favourite and its comment shown beside the star.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "FanClubFixture.h"
#include "OFFanClubCell.h"
#include "OFFanClubController.h"
#include "OFFavoriteThisGameController.h"
#include "OFGameProfileController.h"
#include "OFTabbedDashboardController.h"
#include "UIKit/UILabel.h"

TEST(FanClubReview, MenuAndFavouriteFormSideways) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        FanClubOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        VuzoVedev::setDashboardOrientation(3);
        s.fanClub->setReview("77", FanClubOnDashboard::kGameId, {true, "The night cave is the best level yet."});
        OFAnnouncementService::sharedInstance()->setUnseenAnnouncementCount(3);
        s.openDashboard();

        // "This Game": the game's page, whose fan club button opens the menu.
        s.game->dashboard()->showTabViewControllerNamed("GameProfile", true);
        s.driver().advance(0.5);
        s.settle();
        auto* page = dynamic_cast<OFGameProfileController*>(s.top());
        ASSERT_NE(page, nullptr);
        page->pressedFanClub();
        s.driver().advance(0.6);
        s.settle();
        auto* club = dynamic_cast<OFFanClubController*>(s.top());
        ASSERT_NE(club, nullptr);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("fanclub-menu" + suffix).rgba.empty());

        UIView* favorite = s.driver().findByText("Add Game as Favorite");
        ASSERT_NE(favorite, nullptr);
        s.driver().tap(favorite);
        s.driver().advance(0.6);
        s.settle();
        auto* form = dynamic_cast<OFFavoriteThisGameController*>(s.top());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isFavorite());
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("fanclub-favorite-form" + suffix).rgba.empty());
    }
}
