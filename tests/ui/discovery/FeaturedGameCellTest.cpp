// The featured games banner on the test's clock: the now-playing strip for
// the dashboard's width online and offline, the featured images taken in
// turn for their own times, paused off screen and resumed with what was left,
// and a tap following the image shown.
#include <gtest/gtest.h>

#include "DiscoveryFixture.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFFeaturedGameCell.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "VuzoVedev+NSNotification.h"

namespace {
// Used to count downloads of the featured images. The tests serve the same page under its bare
// name, without the folder and the ".xml".
constexpr const char* kPlacement = "/game_discovery_categories/now_playing_featured_placement.xml";

// Restores what a test changes of the client's state.
struct OnlineAndOrientation {
    // The saved values below are member initialisers, which run before this body, so they hold the
    // state from before the two setters.
    OnlineAndOrientation(bool online, int orientation) {
        VuzoVedev::setSuccessfullyBootstrapped(online);
        VuzoVedev::setDashboardOrientation(orientation);
    }
    ~OnlineAndOrientation() {
        VuzoVedev::setSuccessfullyBootstrapped(savedOnline);
        VuzoVedev::setDashboardOrientation(savedOrientation);
    }
    bool savedOnline = VuzoVedev::isSuccessfullyBootstrapped();
    int savedOrientation = VuzoVedev::getDashboardOrientation();
};

// The cast gives null when the loaded cell is of another class. Callers keep the result in a Ref
// at once, which holds the cell for the length of the test.
OFFeaturedGameCell* makeCell() {
    return dynamic_cast<OFFeaturedGameCell*>(OFControllerLoaderObjC::loader()->loadCell("FeaturedGame"));
}

std::string featuredCellShown(OFFeaturedGameCell* cell) { return cell->imageView() ? cell->imageView()->imageUrl() : "<none>"; }
}  // namespace

TEST(FeaturedGameCell, OfflineStripThenOnlineChangesOnlyTheStrip) {
    DiscoveryOnDashboard s;
    // Declared after the fixture, so it is destroyed first and the client's state is restored
    // while the fixture still exists.
    OnlineAndOrientation state(false, 3);
    Ref<OFFeaturedGameCell> cell = makeCell();
    ASSERT_NE(cell.get(), nullptr);
    EXPECT_EQ(cell->bannerImageName(), "OFNowPlayingBannerLandscapeOffline.png");
    ASSERT_NE(cell->bgImageView()->image(), nullptr) << "the strip is in the bundle";
    EXPECT_EQ(cell->frame().size.height, 42);
    // The flag changes before the notification goes out, so that whoever handles it already finds
    // the client online.
    VuzoVedev::setSuccessfullyBootstrapped(true);
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationUserOnline, nullptr);
    EXPECT_EQ(cell->bannerImageName(), "OFNowPlayingBannerLandscape.png");
    ASSERT_NE(cell->bgImageView()->image(), nullptr);
    s.driver().advance(0.5);
    // Time passes first, so a request that starts a little late is counted too. Coming online
    // swaps the strip but does not fetch the featured images.
    EXPECT_EQ(s.server.requestsTo(kPlacement).size(), 0u);

    // The strip for each screen, online and offline.
    struct Case {
        const char* profile;
        int orientation;
        bool online;
        const char* strip;
    };
    // Orientation 4 is the other sideways position and shares its strip with 3, used above.
    const Case cases[] = {{"iphone", 1, true, "OFNowPlayingBanner.png"},
                          {"iphone", 1, false, "OFNowPlayingBannerOffline.png"},
                          {"iphone", 4, true, "OFNowPlayingBannerLandscape.png"}};
    for (const Case& c : cases) {
        // Both settings come before the cell is made, since the check is on the strip a new cell
        // picks for itself.
        VuzoVedev::setDashboardOrientation(c.orientation);
        VuzoVedev::setSuccessfullyBootstrapped(c.online);
        Ref<OFFeaturedGameCell> other = makeCell();
        EXPECT_EQ(other->bannerImageName(), c.strip);
        EXPECT_NE(other->bgImageView()->image(), nullptr) << c.strip;
    }
    s.driver().advance(0.5);
}

TEST(FeaturedGameCell, ImagesTakeTurnsAndResumeWhatWasLeft) {
    DiscoveryOnDashboard s;
    OnlineAndOrientation state(true, 1);
    // The last argument is the seconds an image stays, 5 and then 3. The first image names a game
    // and the second a category. No picture is served at these addresses, as the test compares
    // only the address shown.
    s.discovery->setPage("now_playing_featured_placement",
                         {{"", "", {DiscoveryRoutes::bannerXml("http://127.0.0.1:1/a.png", "", "", "sky-run", 5),
                                    DiscoveryRoutes::bannerXml("http://127.0.0.1:1/b.png", "puzzles", "Puzzles", "", 3)}, ""}});
    s.openDashboard();
    Ref<OFFeaturedGameCell> cell = makeCell();
    ASSERT_NE(cell.get(), nullptr);
    // Downloaded while off screen: nothing shown yet.
    ASSERT_TRUE(s.spinUntil([&] { return cell->hasDownloadedLinks(); }));
    s.driver().advance(1);
    EXPECT_EQ(featuredCellShown(cell.get()), "");
    // On screen the first comes at once.
    cell->viewDidAppear();
    s.driver().advance(1.0 / 60);
    EXPECT_EQ(featuredCellShown(cell.get()), "http://127.0.0.1:1/a.png");
    // Leaving 2 s into its 5 s and coming back: the next one 3 s later.
    ASSERT_NE(cell->cyclingTimer(), nullptr);
    // Moves to exactly 3 s before the timer fires. One frame has already passed, so about 4.98 s
    // of the 5 remain and the clock advances about 1.98.
    s.driver().advance(cell->cyclingTimer()->fireDate() - NSClock::monotonic() - 3);
    cell->viewDidDisappear();
    // A cycle that ran on would show the second image after 3 s, the first after 6 and the second
    // again after 11. After these 10 s it would be back on the first, so the check 2.9 s after the
    // return, at 12.9, is what tells a pause from running on.
    s.driver().advance(10);
    EXPECT_EQ(featuredCellShown(cell.get()), "http://127.0.0.1:1/a.png");
    cell->viewDidAppear();
    s.driver().advance(2.9);
    EXPECT_EQ(featuredCellShown(cell.get()), "http://127.0.0.1:1/a.png");
    // Now 3.1 s after the return, just past the 3 s that were left.
    s.driver().advance(0.2);
    EXPECT_EQ(featuredCellShown(cell.get()), "http://127.0.0.1:1/b.png");
    // Then each for its own time, round again.
    s.driver().advance(3);
    EXPECT_EQ(featuredCellShown(cell.get()), "http://127.0.0.1:1/a.png");
    // A tap follows the image shown: its store page.
    cell->onCellWasClicked(s.nav());
    s.settle();
    // The first image names a game and no category, so its tap leads to that game's store page.
    auto* store = dynamic_cast<OFApplicationDescriptionController*>(s.top());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->resourceId(), "sky-run");
    EXPECT_EQ(store->appBannerPlacement(), "gameDiscoveryImageHyperlink_discovery");
    // Taken off screen to stop the cycling before the cell and the fixture go.
    cell->viewDidDisappear();
}

TEST(FeaturedGameCell, OneImageKeepsComingBackAndNoTimeIsASecond) {
    DiscoveryOnDashboard s;
    OnlineAndOrientation state(true, 1);
    s.discovery->setPage("now_playing_featured_placement",
                         {{"", "", {DiscoveryRoutes::bannerXml("http://127.0.0.1:1/a.png", "", "", "sky-run", 4)}, ""}});
    Ref<OFFeaturedGameCell> cell = makeCell();
    // On screen before the links arrive, the reverse of the test above, so the first image has to
    // appear once the download ends.
    cell->viewDidAppear();
    ASSERT_TRUE(s.spinUntil([&] { return cell->hasDownloadedLinks(); }));
    s.driver().advance(1.0 / 60);
    ASSERT_EQ(featuredCellShown(cell.get()), "http://127.0.0.1:1/a.png");
    for (int turn = 0; turn < 3; ++turn) {
        NSTimer* timer = cell->cyclingTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_DOUBLE_EQ(timer->timeInterval(), 4);
        // Runs 0.05 s past the 4 s turn. Over three passes that adds up to 0.15 s, far less than a
        // turn, so each pass sees exactly one turn end.
        s.driver().advance(4.05);
        EXPECT_NE(cell->cyclingTimer(), timer) << "shown again, with a new turn";
        // After the last link comes the first, which with a single link is the same one; only the
        // new timer shows that a turn has passed.
        EXPECT_EQ(cell->currentHyperlinkIndex(), 0u);
    }
    cell->viewDidDisappear();

    struct Case {
        float given, shown;
    };
    // Zero and negative times become one second, so a page without a usable time cannot make the
    // images change without a pause. A fraction such as 2.5 is kept as it is.
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{2.5f, 2.5f}})
        EXPECT_FLOAT_EQ(OFFeaturedGameCell::displaySeconds(c.given), c.shown);
}
