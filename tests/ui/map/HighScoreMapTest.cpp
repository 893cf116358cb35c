// The high-score map on the map stand-in, run on the real score service
// against the loopback server: the first load, the player's own pin and the
// pins' badges and callouts, the fitted region, "Find Me" over scores on both
// sides of the equator and the meridians, the refresh button's rule, the area
// across the 180th meridian, the refresh request, a failed load, and the
// callout's button that opens a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../support/ScoreScreensOnLoopback.h"
#include "CoreLocation/CLLocation.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSString.h"
#include "MapKit/MKMapView.h"
#include "OFBadgeView.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScoreAnnotation.h"
#include "OFHighScoreAnnotationView.h"
#include "OFHighScoreMapViewController.h"
#include "OFLeaderboardService.h"
#include "OFLocation.h"
#include "OFFramedNavigationController.h"
#include "OFNavigationController.h"
#include "OFOAuthAPI.h"
#include "OFProfileController.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "SocialTestServer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

constexpr const char* kMapScores = "/client_applications/@me/high_scores.xml";
// 2.5 miles along a meridian, in degrees of latitude (4.02336 km on a sphere of 6371 km).
constexpr double kTwoAndAHalfMiles = 4.02336 / 6371.0 * 180.0 / 3.14159265358979323846;

// The shared signed-in client as player "Mira", twenty other players on the
// server, distances in miles, and a framed stack for the map.
class HighScoreMap : public ScoreScreensOnLoopback {
protected:
    HighScoreMap() : ScoreScreensOnLoopback("Mira") {}
    void SetUp() override {
        ScoreScreensOnLoopback::SetUp();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 20; ++i) server_->addUser({std::to_string(100 + i), "Flyer " + std::to_string(i + 1)});
        VuzoVedev::setUserDistanceUnit(2);
    }
    void TearDown() override {
        VuzoVedev::setActiveNavigationController(nullptr);
        if (nav_) nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        screen_ = nullptr;
        ScoreScreensOnLoopback::TearDown();
        VuzoVedev::setUserLocation(nullptr);
    }

    static void playerAt(double lat, double lng) {
        Ref<OFLocation> place = NSCreate<OFLocation>();
        place->locationManagerDidUpdateToLocation(nullptr, CLLocation::locationWithLatitude(lat, lng), nullptr);
        VuzoVedev::setUserLocation(place.get());
    }
    // A score of the board posted from a place.
    void scoreAt(const std::string& user, int64_t value, double lat, double lng) {
        const SocialTestServer::Score s{user, kBoard, value, std::to_string(value) + " m"};
        server_->addScore(s);
        server_->setScorePlace(s, lat, lng);
    }

    // The screen as the high scores' map button opens it: loaded by name,
    // told the board, its first load asked, then pushed; waits for the pins.
    OFHighScoreMapViewController* open() {
        auto* screen = dynamic_cast<OFHighScoreMapViewController*>(OFControllerLoaderObjC::loader()->load("Mapping"));
        if (!screen) return nullptr;
        screen->performSelector(sel("setLeaderboard:"), NSArg(static_cast<NSObject*>(NSString::stringWithString(kBoard))));
        screen->performSelector(sel("getScores"));
        screen_ = screen;
        Ref<UIViewController> root = NSCreate<UIViewController>();
        // Framed, as in the dashboard: a profile is pushed with its player.
        nav_ = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(root); });
        dashboard_->addSubview(nav_->view());
        nav_->view()->setFrame(dashboard_->bounds());
        nav_->viewWillAppear(false);
        nav_->viewDidAppear(false);
        VuzoVedev::setActiveNavigationController(nav_);
        nav_->pushViewController(screen, false);
        driver_.settle(2);
        window_->layoutIfNeeded();
        if (!waitUntil([&] { return screen->receivedScores(); })) return nullptr;
        driver_.settle(2);
        return screen;
    }
    SocialTestServer::LoggedRequest lastScoresRequest() const {
        auto all = server_->requestsTo(kMapScores);
        return all.empty() ? SocialTestServer::LoggedRequest{} : all.back();
    }
    // The pin of a player on the map.
    OFHighScoreAnnotation* pinOf(const std::string& user) const {
        for (MKAnnotation* a : screen_->mapView()->annotations()) {
            auto* pin = dynamic_cast<OFHighScoreAnnotation*>(a);
            if (pin && pin->highScore() && pin->highScore()->user && pin->highScore()->user->resourceId() == user)
                return pin;
        }
        return nullptr;
    }
    bool onScreen(MKAnnotation* a) const {
        const CGPoint p = screen_->mapView()->convertCoordinateToPointToView(a->coordinate(), screen_->mapView());
        const CGSize s = screen_->mapView()->bounds().size;
        return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
    }
    bool refreshShown() const { return screen_->refreshButton() && UITestDriver::isShown(screen_->refreshButton()); }

    Ref<OFFramedNavigationController> nav_;
    Ref<OFHighScoreMapViewController> screen_;
};

std::string badgeText(OFHighScoreAnnotation* pin) {
    return pin && pin->rankBadge() && !pin->rankBadge()->isHidden() ? pin->rankBadge()->label()->text() : "<none>";
}
bool isRed(OFHighScoreAnnotation* pin) {
    UIImage* cap = pin && pin->rankBadge() ? pin->rankBadge()->leftCap()->image() : nullptr;
    return cap && cap->name().find("Red") != std::string::npos;
}

TEST_F(HighScoreMap, TheFirstLoadAsksTheAreaRoundThePlayerAndPutsTheOwnScoreOnThePlayersPin) {
    NSAutoreleasePool pool;
    playerAt(51.5, -0.1);
    scoreAt("77", 5000, 51.5, -0.1);
    scoreAt("100", 9000, 51.52, -0.14);
    scoreAt("101", 7000, 51.46, -0.02);
    scoreAt("102", 3000, 53.0, -2.0);  // 110 miles away: outside
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    const auto sent = lastScoresRequest();
    EXPECT_EQ(sent.param("radius"), "100");
    EXPECT_EQ(sent.param("map_me"), "location");
    EXPECT_EQ(sent.param("page"), "1");
    EXPECT_EQ(sent.param("lat"), "");
    EXPECT_EQ(screen->title(), "Near Me");
    EXPECT_EQ(UITestDriver::textOf(screen->findMeButton()), "Find Me");
    // Three pins: the player's own score rides the player's pin, red.
    ASSERT_EQ(screen->mapView()->annotations().size(), 3u);
    EXPECT_EQ(pinOf("77"), screen->annotationForUser());
    EXPECT_TRUE(isRed(screen->annotationForUser()));
    EXPECT_FALSE(isRed(pinOf("100")));
    EXPECT_EQ(badgeText(pinOf("100")), "1");
    EXPECT_EQ(badgeText(pinOf("77")), "3");
    for (MKAnnotation* a : screen->mapView()->annotations()) {
        EXPECT_TRUE(onScreen(a)) << a->title();
        auto* view = dynamic_cast<OFHighScoreAnnotationView*>(screen->mapView()->viewForAnnotation(a));
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->mapImageView());
    }
    EXPECT_EQ(screen->dontShowit(), 3);
    EXPECT_FALSE(refreshShown());
    EXPECT_FALSE(nav_->loadingController()) << "the loading screen is gone";
}

// The player's pin stands in front of the pins about it, wherever it came in
// the scores' order, and still after the map has moved.
TEST_F(HighScoreMap, ThePlayersPinStandsInFrontOfThePinsAboutIt) {
    NSAutoreleasePool pool;
    playerAt(51.5, -0.1);
    // The best score is the player's: its pin is made first.
    scoreAt("77", 9500, 51.5, -0.1);
    scoreAt("100", 9000, 51.5005, -0.1005);
    scoreAt("101", 7000, 51.4995, -0.0995);
    scoreAt("102", 5000, 51.9, 0.4);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    MKMapView* map = screen->mapView();
    auto frontmost = [&] {
        UIView* pin = map->viewForAnnotation(screen->annotationForUser());
        if (!pin || !pin->superview()) return std::string("no pin");
        const auto& siblings = pin->superview()->subviews();
        for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
            if (*it == pin) return std::string("front");
            if (dynamic_cast<MKAnnotationView*>(*it)) return std::string("behind another pin");
        }
        return std::string("not among its siblings");
    };
    EXPECT_EQ(frontmost(), "front");
    const CGPoint c = UITestDriver::centerOf(map);
    driver_.drag(c, CGPointMake(c.x + 40, c.y + 30));
    driver_.settle(1);
    EXPECT_EQ(frontmost(), "front");
}

// A player with no located score of the board: the first load names no
// place, and the server starts from the place the device sent it.
TEST_F(HighScoreMap, WithoutAnOwnScoreTheFirstLoadStartsFromThePlaceTheDeviceSent) {
    NSAutoreleasePool pool;
    playerAt(51.5, -0.1);
    scoreAt("100", 9000, 51.52, -0.14);
    scoreAt("102", 3000, 53.0, -2.0);  // 110 miles away: outside
    OFUserService::setUserLocation("", 51.5, -0.1, true, nullptr, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : server_->requestLog())
            if (r.path.find("set_location.xml") != std::string::npos) return true;
        return false;
    }));
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(lastScoresRequest().param("lat"), "");
    EXPECT_NE(pinOf("100"), nullptr);
    EXPECT_EQ(pinOf("102"), nullptr);
}

TEST_F(HighScoreMap, WithoutAPlaceOfThePlayerTheMapCentresOnTheFirstScore) {
    NSAutoreleasePool pool;
    // The server searches round the player's own placed score; it comes first.
    scoreAt("77", 5000, -33.9, 151.2);
    scoreAt("100", 9000, -33.8, 151.3);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    const MKCoordinateRegion r = screen->mapView()->region();
    EXPECT_NEAR(r.center.latitude, -33.9, 1e-6);
    EXPECT_NEAR(r.center.longitude, 151.2, 1e-6);
    // Nothing to measure a distance from.
    ASSERT_TRUE(pinOf("100"));
    EXPECT_EQ(pinOf("100")->title(), "Flyer 1");
    EXPECT_TRUE(onScreen(pinOf("100")));
}

TEST_F(HighScoreMap, BadgesAndCalloutsReadTheRankInTheAreaAndTheDistance) {
    NSAutoreleasePool pool;
    playerAt(10, 20);
    // Twelve scores round the player, best first; the twelfth is 2.5 miles north.
    for (int i = 0; i < 11; ++i) scoreAt(std::to_string(100 + i), 10000 - 100 * i, 10 - 0.01 * (i + 1), 20 + 0.01 * i);
    scoreAt("111", 100, 10 + kTwoAndAHalfMiles, 20);
    // The player's own, last in the area, at the player's place (the first load searches round it).
    scoreAt("77", 50, 10, 20);
    // A better score far away is not in the area and does not count in its ranks.
    scoreAt("112", 99999, 40, 20);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->mapView()->annotations().size(), 13u);
    EXPECT_EQ(screen->annotationForUser()->subtitle(), "Rank in area 13. 50 m");
    EXPECT_EQ(badgeText(screen->annotationForUser()), "-");
    EXPECT_TRUE(isRed(screen->annotationForUser()));
    struct Case {
        const char* user;
        const char* badge;
        const char* subtitle;
    } cases[] = {
        {"100", "1", "Rank in area 1. 10000 m"},
        {"102", "3", "Rank in area 3. 9800 m"},
        {"108", "9", "Rank in area 9. 9200 m"},
        {"109", "-", "Rank in area 10. 9100 m"},
        {"111", "-", "Rank in area 12. 100 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        OFHighScoreAnnotation* pin = pinOf(c.user);
        ASSERT_TRUE(pin);
        EXPECT_EQ(badgeText(pin), c.badge);
        EXPECT_EQ(pin->subtitle(), c.subtitle);
        EXPECT_FALSE(isRed(pin));
    }
    EXPECT_EQ(pinOf("111")->title(), "Flyer 12 [2.5 miles]");
    VuzoVedev::setUserDistanceUnit(0);
    EXPECT_EQ(pinOf("111")->title(), "Flyer 12 [4.0 kms]");
    VuzoVedev::setUserDistanceUnit(2);

    // The callout of a tapped pin says the same, and its button opens that player's profile.
    MKAnnotationView* view = screen->mapView()->viewForAnnotation(pinOf("111"));
    ASSERT_TRUE(view);
    driver_.tap(view);
    driver_.settle(1);
    MKCalloutView* callout = screen->mapView()->calloutView();
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->titleLabel()->text(), "Flyer 12 [2.5 miles]");
    EXPECT_EQ(callout->subtitleLabel()->text(), "Rank in area 12. 100 m");
    auto* button = dynamic_cast<UIButton*>(view->rightCalloutAccessoryView());
    ASSERT_TRUE(button);
    driver_.tap(button);
    driver_.settle(2);
    auto* profile = dynamic_cast<OFProfileController*>(nav_->topViewController());
    ASSERT_TRUE(profile) << "top: " << (nav_->topViewController() ? nav_->topViewController()->title() : "none");
    ASSERT_TRUE(profile->getUser());
    EXPECT_EQ(profile->getUser()->resourceId(), "111");
}

// A badge is three pieces of art; pins stand wherever the map puts them, so
// a badge often sits half a point off the pixel grid. Its middle must then
// read as flat as at whole points: a light seam down it turns "-" into "+".
TEST_F(HighScoreMap, ARankBadgeOffThePixelGridShowsNoSeamDownItsMiddle) {
    NSAutoreleasePool pool;
    playerAt(10, 20);
    // The player's and three others, far enough apart that no pin covers another's badge.
    scoreAt("77", 100, 10, 20);
    scoreAt("100", 9000, 10.3, 20.3);
    scoreAt("101", 8000, 9.7, 19.7);
    scoreAt("102", 7000, 10.3, 19.7);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->mapView()->annotations().size(), 4u);
    ASSERT_TRUE(driver_.screenshot(""));
    auto luma = [&](int x, int y) {
        const UITestDriver::Pixel p = driver_.screenshotPixel(x, y);
        return (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
    };
    int offGrid = 0, checked = 0;
    for (MKAnnotation* a : screen->mapView()->annotations()) {
        auto* pin = dynamic_cast<OFHighScoreAnnotation*>(a);
        OFBadgeView* badge = pin ? pin->rankBadge() : nullptr;
        ASSERT_TRUE(badge && !badge->isHidden());
        SCOPED_TRACE(badgeText(pin));
        const CGPoint origin = UITestDriver::landscapePoint(badge->convertPointToWindow(CGPointMake(0, 0)));
        const CGPoint far = UITestDriver::landscapePoint(badge->convertPointToWindow(CGPointMake(29, 29)));
        const float left = std::min(origin.x, far.x), top = std::min(origin.y, far.y);
        if (left < 0 || top < 0 || left + 29 > 480 || top + 29 > 320) continue;
        ++checked;
        offGrid += left != std::floor(left);
        // Rows of the body above and below any digit, across the middle.
        const int mid = static_cast<int>(std::floor(left + 14.5f));
        for (int dy : {6, 20, 21}) {
            const int y = static_cast<int>(std::floor(top)) + dy;
            int lo = 255, hi = 0;
            for (int x = mid - 3; x <= mid + 3; ++x) {
                lo = std::min(lo, luma(x, y));
                hi = std::max(hi, luma(x, y));
            }
            EXPECT_LE(hi - lo, 16) << "row " << dy << " of the badge at " << left << "," << top;
        }
    }
    EXPECT_EQ(checked, 4);
    EXPECT_GE(offGrid, 1) << "some badge must stand off the pixel grid for this to show anything";
}

// The load fits the map to the scores round the player's pin, wherever they lie.
TEST_F(HighScoreMap, TheFittedRegionHoldsEveryScore) {
    struct Case {
        const char* what;
        double playerLat, playerLng;
        std::vector<std::pair<double, double>> places;
    };
    const Case cases[] = {
        {"north and south of the equator", 0.3, 10, {{1.2, 10}, {-1.0, 10}, {0.5, 10.2}}},
        {"east and west of the prime meridian", 45, 0.3, {{45, 1.2}, {45, -1.2}}},
        {"both sides of the 180th meridian", -17, 179.8, {{-17, 179.1}, {-17.2, -179.4}}},
        {"the farthest to the north", 30.2, 20, {{31.1, 20}, {29.9, 20.3}}},
    };
    int value = 50, user = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSAutoreleasePool pool;
        // The cases lie more than 100 miles apart: each area holds its own scores only.
        playerAt(c.playerLat, c.playerLng);
        scoreAt("77", value++, c.playerLat, c.playerLng);
        for (auto [lat, lng] : c.places) {
            scoreAt(std::to_string(user), 1000 + user, lat, lng);
            ++user;
        }
        OFHighScoreMapViewController* screen = screen_.get();
        if (!screen) {
            screen = open();
            ASSERT_TRUE(screen);
        } else {
            // The next place: "Find Me" asks round the player's place and fits the map again.
            screen->findMe();
            ASSERT_TRUE(waitUntil([&] { return screen->receivedScores(); }));
            driver_.settle(1);
            EXPECT_NEAR(std::atof(lastScoresRequest().param("lat").c_str()), c.playerLat, 1e-6);
            EXPECT_EQ(lastScoresRequest().param("radius"), "100");
        }
        ASSERT_EQ(screen->mapView()->annotations().size(), c.places.size() + 1);
        for (MKAnnotation* a : screen->mapView()->annotations()) EXPECT_TRUE(onScreen(a)) << a->title();
        // Each pin shows whole, its picture and its rank badge inside the map's edges.
        MKMapView* map = screen->mapView();
        for (MKAnnotation* a : map->annotations()) {
            MKAnnotationView* view = map->viewForAnnotation(a);
            ASSERT_TRUE(view) << a->title();
            for (UIView* part : view->subviews()) {
                const CGRect r = part->convertRectToView(part->bounds(), map);
                EXPECT_TRUE(CGRectContainsRect(map->bounds(), r))
                    << a->title() << ": " << r.origin.x << "," << r.origin.y << " " << r.size.width << "x" << r.size.height;
            }
        }
        const CLLocationCoordinate2D centre = screen->mapView()->region().center;
        EXPECT_NEAR(centre.latitude, c.playerLat, 1e-6);
        EXPECT_NEAR(centre.longitude, c.playerLng, 1e-6);
    }
}

TEST_F(HighScoreMap, EveryScoreAtTheCentreGivesHalfADegree) {
    NSAutoreleasePool pool;
    playerAt(48.85, 2.35);
    scoreAt("77", 500, 48.85, 2.35);
    scoreAt("100", 900, 48.85, 2.35);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    MKMapView* map = screen->mapView();
    const MKCoordinateRegion asked =
        MKCoordinateRegionMake(CLLocationCoordinate2DMake(48.85, 2.35), MKCoordinateSpanMake(0.5, 0.5));
    const MKCoordinateRegion shown = map->region(), fitted = map->regionThatFits(asked);
    EXPECT_NEAR(shown.span.latitudeDelta, fitted.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(shown.span.longitudeDelta, fitted.span.longitudeDelta, 1e-9);
    EXPECT_NEAR(std::min(shown.span.latitudeDelta, shown.span.longitudeDelta), 0.5, 1e-3);
}

TEST_F(HighScoreMap, TheRefreshButtonWaitsThreeMapChangesAfterAFittedLoad) {
    NSAutoreleasePool pool;
    playerAt(51.5, -0.1);
    scoreAt("77", 500, 51.5, -0.1);
    scoreAt("100", 900, 51.6, -0.3);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    // Large pans, each far outside the area loaded.
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        driver_.drag(CGPointMake(420, 160), CGPointMake(60, 160));
        driver_.settle(1);
        EXPECT_EQ(refreshShown(), i == 4);
        EXPECT_EQ(screen->refreshButton()->isEnabled(), i == 4);
    }
    // The button sits on the map, over the pins.
    EXPECT_EQ(screen->refreshButton()->superview(), screen->mapView());
}

TEST_F(HighScoreMap, AnAreaAcrossThe180thMeridianHoldsBothSides) {
    NSAutoreleasePool pool;
    playerAt(-17, 179.9);
    scoreAt("77", 500, -17, 179.9);
    scoreAt("100", 900, -17.1, -179.8);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    MKMapView* map = screen->mapView();
    map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(-17, 179.9), MKCoordinateSpanMake(1, 1)));
    screen->setBoundaryCoordinates();
    ASSERT_GT(screen->boundaryCoordSW().longitude, screen->boundaryCoordNE().longitude) << "the area crosses 180";
    struct Case {
        double lng;
        bool inside;
    } cases[] = {{179.95, true}, {-179.95, true}, {179.7, true}, {-179.6, true}, {178, false}, {-178, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lng);
        map->setCenterCoordinate(CLLocationCoordinate2DMake(-17, c.lng), false);
        EXPECT_EQ(screen->isNewCoordinateInsideView(), c.inside);
    }
}

// The refresh asks the area in view from its centre: the radius from the
// nearer edge (at least 1 mile) and the map mode from where the player's pin is.
TEST_F(HighScoreMap, TheRefreshAsksTheAreaInView) {
    NSAutoreleasePool pool;
    playerAt(51.5, -0.1);
    scoreAt("77", 500, 51.5, -0.1);
    scoreAt("100", 900, 51.6, -0.3);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    MKMapView* map = screen->mapView();
    struct Case {
        const char* what;
        double lat, lng, span;
        const char* mode;
    } cases[] = {
        {"zoomed in on the player: the radius is 1", 51.5, -0.1, 0.002, "location"},
        {"the player in view", 51.52, -0.12, 1.0, "location"},
        {"the player out of view", 48.0, 5.0, 1.0, "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->setRegion(MKCoordinateRegionMake(CLLocationCoordinate2DMake(c.lat, c.lng), MKCoordinateSpanMake(c.span, c.span)));
        const MKCoordinateRegion r = map->region();
        const double edgeMiles =
            std::min(CLLocation::distanceBetween(r.center, {r.center.latitude + r.span.latitudeDelta / 2, r.center.longitude}),
                     CLLocation::distanceBetween(r.center, {r.center.latitude, r.center.longitude + r.span.longitudeDelta / 2})) *
            0.000621371;
        const std::size_t before = server_->requestsTo(kMapScores).size();
        screen->_clickedRefresh();
        EXPECT_TRUE(nav_->loadingController());
        EXPECT_FALSE(refreshShown());
        ASSERT_TRUE(waitUntil([&] { return server_->requestsTo(kMapScores).size() > before; }));
        const auto sent = lastScoresRequest();
        EXPECT_EQ(sent.param("map_me"), c.mode);
        EXPECT_EQ(std::atoi(sent.param("radius").c_str()), std::max(1L, std::lround(edgeMiles * 1.25)));
        EXPECT_NEAR(std::atof(sent.param("lat").c_str()), r.center.latitude, 1e-4);
        EXPECT_NEAR(std::atof(sent.param("lng").c_str()), r.center.longitude, 1e-4);
        ASSERT_TRUE(waitUntil([&] { return screen->receivedScores(); }));
        if (c.span < 0.01) {
            EXPECT_EQ(sent.param("radius"), "1");
        }
    }
}

TEST_F(HighScoreMap, AFailedLoadTakesTheLoadingScreenAwayAndKeepsThePins) {
    NSAutoreleasePool pool;
    playerAt(51.5, -0.1);
    scoreAt("77", 500, 51.5, -0.1);
    scoreAt("100", 900, 51.6, -0.3);
    OFHighScoreMapViewController* screen = open();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->mapView()->annotations().size(), 2u);
    SocialTestServer::Fault fault;
    fault.status = 500;
    server_->setFault(kMapScores, fault);
    screen->findMe();
    EXPECT_TRUE(nav_->loadingController());
    ASSERT_TRUE(waitUntil([&] { return !nav_->loadingController(); })) << "the loading screen stays up";
    EXPECT_EQ(screen->mapView()->annotations().size(), 2u);
    // The client told the player; the map's changes may offer the refresh again.
    server_->clearFaults();
    driver_.settle(2);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    UIAlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    driver_.settle(2);
    for (int i = 0; i < 4; ++i) {
        driver_.drag(CGPointMake(420, 160), CGPointMake(60, 160));
        driver_.settle(1);
    }
    EXPECT_TRUE(refreshShown());
}

}  // namespace
