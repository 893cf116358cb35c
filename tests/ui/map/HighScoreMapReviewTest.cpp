// Review pictures of the high-score map over the game, on the phone and the
// large screen: opened as the player opens it (the game's Scores button,
// then the map button of the cave's scores), with the pins, their rank
// badges and an open callout; then zoomed out until the refresh button
// shows. With BIRD_WRITE_REVIEW set they are written to tests/ui/review/.
#include <gtest/gtest.h>

#include <string>

#include "CoreLocation/CLLocation.h"
#include "Foundation/NSAutoreleasePool.h"
#include "MapKit/MKMapView.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScoreAnnotation.h"
#include "OFHighScoreController.h"
#include "OFHighScoreMapViewController.h"
#include "OFLocation.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"
#include "../support/LocalLeaderboards.h"
#include "../support/ServedScores.h"

TEST(HighScoreMapReview, PinsBadgesACalloutAndTheRefreshButton) {
    NSAutoreleasePool pool;
    constexpr const char* kBoard = ServedScores::kBoard;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        DashboardOverGame g(profile, {.approved = true, .loggedIn = true, .online = true});
        ASSERT_TRUE(g.ok());
        LocalLeaderboards boards({{kBoard, "Cave Run"}});
        ASSERT_TRUE(boards.ok());
        ServedScores served(g.driver());
        // The player in London, the others round about.
        VuzoVedev::setUserDistanceUnit(2);
        Ref<OFLocation> place = NSCreate<OFLocation>();
        place->locationManagerDidUpdateToLocation(nullptr, CLLocation::locationWithLatitude(51.5, -0.12), nullptr);
        VuzoVedev::setUserLocation(place.get());
        SocialTestServer& server = served.server();
        server.setScorePlace({"77", kBoard, 12480, "12,480 m"}, 51.5, -0.12);
        // Spread round the player, a pin's width apart or more.
        server.setScorePlace({"2", kBoard, 13020, "13,020 m"}, 51.25, -0.69);
        server.setScorePlace({"3", kBoard, 9120, "9,120 m"}, 51.43, 0.09);
        const double places[][2] = {{51.75, -0.71}, {51.74, -0.31}, {51.76, 0.07}, {51.73, 0.49}, {51.59, -0.74},
                                    {51.57, 0.47},  {51.41, -0.72}, {51.44, 0.5},  {51.42, -0.33}, {51.26, -0.3},
                                    {51.24, 0.1}};
        for (int i = 0; i < 11; ++i)
            server.setScorePlace({std::to_string(100 + i * 2), kBoard, 20000 - 250 * (i * 2),
                                  std::to_string(20 - i * 2 / 4) + "," + std::to_string(100 + 250 * (i * 2 % 4)) + " m"},
                                 places[i][0], places[i][1]);
        OFGameProfilePageInfo* game = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        game->setResourceId("5");
        VuzoVedev::setLocalGameProfileInfo(game);

        // The game's Scores button, then the map button of the cave's scores.
        g.openFromScores(kBoard);
        UINavigationController* nav = VuzoVedev::getActiveNavigationController();
        ASSERT_TRUE(nav);
        auto* scores = dynamic_cast<OFHighScoreController*>(nav->topViewController());
        ASSERT_TRUE(scores);
        ASSERT_TRUE(waitUntil(g.driver(), [&] { return scores->sections() && !scores->loadingInProcess(); }));
        g.driver().settle(3);
        UIBarButtonItem* mapItem = scores->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(mapItem);
        UIView* mapButton = nav->navigationBar()->viewForBarButtonItem(mapItem);
        ASSERT_TRUE(mapButton);
        g.driver().tap(mapButton);
        g.driver().settle(3);
        auto* map = dynamic_cast<OFHighScoreMapViewController*>(nav->topViewController());
        ASSERT_TRUE(map);
        ASSERT_TRUE(waitUntil(g.driver(), [&] { return map->receivedScores(); }));
        g.driver().settle(3);
        EXPECT_EQ(map->mapView()->annotations().size(), 14u);

        // The callout of the second best in the area.
        OFHighScoreAnnotation* ann = nullptr;
        for (MKAnnotation* a : map->mapView()->annotations()) {
            auto* pin = dynamic_cast<OFHighScoreAnnotation*>(a);
            if (pin && pin->highScore() && pin->highScore()->user && pin->highScore()->user->resourceId() == "2") ann = pin;
        }
        ASSERT_TRUE(ann);
        MKAnnotationView* view = map->mapView()->viewForAnnotation(ann);
        ASSERT_TRUE(view);
        g.driver().tap(view);
        // The pictures come from the image server's defaults; let them settle.
        g.driver().settle(3);
        ASSERT_TRUE(map->mapView()->calloutView());
        EXPECT_EQ(map->mapView()->calloutView()->subtitleLabel()->text(), ann->subtitle());
        g.picture("highscore-map-callout" + suffix);

        // The callout closed by a tap on the bare map by its corner; three
        // small moves that the fitted load waits out, then zoomed out by the
        // wheel: the view is far wider than the area loaded and the refresh
        // button shows.
        const CGPoint c = UITestDriver::centerOf(map->mapView());
        const CGSize size = map->mapView()->bounds().size;
        g.driver().tapAt(CGPointMake(c.x - size.width * 0.45f, c.y + size.height * 0.42f));
        g.driver().settle(1);
        EXPECT_FALSE(map->mapView()->calloutView());
        for (int i = 0; i < 3; ++i) {
            g.driver().drag(CGPointMake(c.x, c.y), CGPointMake(c.x + 10, c.y + (i == 1 ? -8 : 4)));
            g.driver().settle(1);
            EXPECT_FALSE(UITestDriver::isShown(map->refreshButton()));
        }
        g.driver().wheel(c, 0, 3);
        g.driver().settle(1);
        ASSERT_TRUE(UITestDriver::isShown(map->refreshButton()));
        g.picture("highscore-map-refresh" + suffix);
        g.close();
        VuzoVedev::setUserLocation(nullptr);
    }
}
