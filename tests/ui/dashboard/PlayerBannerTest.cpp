// The player banner as the framed navigation shows it: made by name through
// the loader, fed a player (or none), laid out inside a holder two levels
// deep, tapped through real touches; and a picture of its four faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFBannerProvider.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFPlayerBannerCell.h"
#include "OFProfileComparisonUser.h"
#include "OFUser.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "../support/ReviewPictures.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

// A screen that answers the banner's clicks.
class BannerTestPlainScreen : public UIViewController, public OFBannerProvider {
    NS_CLASS(BannerTestPlainScreen, UIViewController)
public:
    // The handlers' names in the order they were called, so a case can check both which handler a
    // tap reached and that no other one ran.
    std::vector<std::string> calls;
    bool isBannerAvailableNow() override { return true; }
    std::string bannerCellControllerName() override { return "PlayerBanner"; }
    // Null is enough here, since these cases feed the cell themselves through changeResource and
    // no stack asks the screen for a player.
    OFResource* getBannerResource() override { return nullptr; }
    void onBannerClicked() override { calls.push_back("onBannerClicked"); }
};
// One with a picture handler of its own.
class BannerTestScreen : public BannerTestPlainScreen {
    NS_CLASS(BannerTestScreen, BannerTestPlainScreen)
public:
    // Reached by its selector name, so it has to be registered in NS_IMPLEMENT_CLASS below. A tap
    // on the picture is expected to come here instead of to onBannerClicked.
    void bannerProfilePictureTouched() { calls.push_back("bannerProfilePictureTouched"); }
};
// A screen that is no banner provider: taps go nowhere.
class BannerTestOtherScreen : public UIViewController {
    NS_CLASS(BannerTestOtherScreen, UIViewController)
};

using BannerBundle = review::ClientBundle;

OFUser* player(const std::string& id, const std::string& name, const std::string& game, int score, bool online) {
    auto* u = NSMakeAutoreleased<OFUser>([&](OFUser* user) { return user->initWithId(id); });
    u->setName(name);
    u->setLastPlayedGameName(game);
    u->setGamerScore(score);
    u->setOnline(online);
    return u;
}

// The signed-in player: whoever the client holds, "0" when nobody signed in.
OFUser* localPlayer(const std::string& name, const std::string& game, int score) {
    // What makes this player the local one is the id, taken from the client. The online flag
    // passed on is false, so a case on the local player cannot depend on it.
    return player(VuzoVedev::lastLoggedInUserId(), name, game, score, false);
}

// The dashboard's own orientation for one scope.
struct PlayerBannerOrientation {
    // Initialised before the constructor body runs, so it holds the orientation from before the
    // change, and the destructor can restore it however the scope is left.
    int saved = VuzoVedev::getDashboardOrientation();
    explicit PlayerBannerOrientation(int o) { VuzoVedev::setDashboardOrientation(o); }
    ~PlayerBannerOrientation() { VuzoVedev::setDashboardOrientation(saved); }
};

// Gives null both when the loader returns no cell and when it returns one of another class. The
// cases assert on it before going on.
OFPlayerBannerCell* loadBanner() {
    UITableViewCell* cell = OFControllerLoaderObjC::loader()->loadCell("PlayerBanner");
    return dynamic_cast<OFPlayerBannerCell*>(cell);
}

UIView* plainView(CGRect r) {
    return NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(r); });
}

// The views the cell holds directly, in stacking order.
std::vector<UIView*> builtViews(OFPlayerBannerCell* cell) {
    // The content view is left out, so the count covers what the banner itself put there. The
    // order is that of subviews(), with the topmost view last.
    std::vector<UIView*> out;
    for (UIView* v : cell->subviews())
        if (v != cell->contentView()) out.push_back(v);
    return out;
}

// The tolerance of 0.002 is about half of 1/255 (0.0039), so a colour one step off in any channel
// is told apart while float rounding passes. A null colour counts as different.
bool sameColor(UIColor* c, float r, float g, float b) {
    return c && std::abs(c->red() - r) < 0.002f && std::abs(c->green() - g) < 0.002f && std::abs(c->blue() - b) < 0.002f;
}

}  // namespace

NS_IMPLEMENT_CLASS(BannerTestPlainScreen, UIViewController)
NS_IMPLEMENT_CLASS(BannerTestScreen, BannerTestPlainScreen,
    cls.method("bannerProfilePictureTouched", &BannerTestScreen::bannerProfilePictureTouched);
)
NS_IMPLEMENT_CLASS(BannerTestOtherScreen, UIViewController)

TEST(PlayerBanner, WithoutAPlayerShowsTheOfflineStripAloneEvenAfterAPlayer) {
    NSAutoreleasePool pool;
    struct Case {
        const char* profile;
        int orientation;
        const char* strip;  // drawn for the dashboard's width
        float width;
    };
    // The offline strip has one picture for each dashboard width: 320 for the upright phone, 480
    // for the phone on its side and 640 for the large screen.
    const Case cases[] = {{"iphone", 1, "OFNowPlayingBannerOffline.png", 320},
                          {"iphone", 3, "OFNowPlayingBannerOfflineLandscape.png", 480},
                          {"ipad", 3, "OFNowPlayingBannerOfflineIPad.png", 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strip);
        // Driver, bundle and orientation belong to one turn of the loop. They go in reverse order
        // at its end, so the next case starts with its own profile and orientation.
        UITestDriver driver(c.profile, c.orientation);
        BannerBundle bundle;
        PlayerBannerOrientation turned(c.orientation);
        OFPlayerBannerCell* cell = loadBanner();
        ASSERT_NE(cell, nullptr) << "\"PlayerBanner\" loads the code-built cell";
        EXPECT_EQ(cell->reuseIdentifier(), "PlayerBanner");

        // A player is fed first so that the null below has eight views to clear away. An empty
        // cell would pass the later checks without proving anything.
        cell->changeResource(player("77", "Mira", "Bird Cave", 1200, true));
        ASSERT_EQ(builtViews(cell).size(), 8u);
        cell->setFrame(CGRectMake(0, 0, c.width, 58));
        cell->changeResource(nullptr);
        const std::vector<UIView*> left = builtViews(cell);
        ASSERT_EQ(left.size(), 1u) << "the player's views are gone";
        EXPECT_EQ(left[0], cell->bgView());
        ASSERT_NE(cell->bgView()->image(), nullptr);
        // Images are compared by pointer. This relies on the loader handing out the same object
        // each time it is asked for the same name.
        EXPECT_EQ(cell->bgView()->image(), OFImageLoader::loadImage(c.strip));
        EXPECT_FLOAT_EQ(cell->bgView()->image()->size().width, c.width);
        EXPECT_EQ(cell->user(), nullptr);
        EXPECT_EQ(cell->rivorPtsLabel(), nullptr);
        EXPECT_EQ(cell->frameView(), nullptr);
        // The cell stands in no window, so its layout is called for by hand before the frame is
        // read.
        cell->layoutSubviews();
        EXPECT_TRUE(CGRectEqualToRect(cell->bgView()->frame(), CGRectMake(0, 0, c.width, 58)));
    }
}

TEST(PlayerBanner, SaysWhatEachPlayerPlaysAndWhoIsOnline) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    BannerBundle bundle;
    struct Case {
        const char* what;
        bool local;
        bool online;
        int score;
        const char* playing;
        bool onlineLabel;
        const char* points;
    };
    // The local player reads "Playing" with a capital and gets no label, whatever the online
    // column says. Others read "playing" after the ONLINE label, or "Last played" without it. A
    // score of -5 is shown as "0".
    const Case cases[] = {
        {"me, online", true, true, 4100, "Playing Bird Cave", false, "4100"},
        {"me, offline", true, false, 0, "Playing Bird Cave", false, "0"},
        {"another, online", false, true, 15, "playing Bird Cave", true, "15"},
        {"another, offline", false, false, 3000000, "Last played Bird Cave", false, "3000000"},
        {"a score below zero", false, false, -5, "Last played Bird Cave", false, "0"},
    };
    // This is state of the client as a whole and not of one cell, so it is set back at the end of
    // the case.
    VuzoVedev::setSuccessfullyBootstrapped(true);  // the client itself is online
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OFPlayerBannerCell* cell = loadBanner();
        ASSERT_NE(cell, nullptr);
        // For a local row only the score is taken from the table: localPlayer uses the client's
        // own id and passes its own online flag. The other rows use id 77 and the flag of the row.
        OFUser* u = c.local ? localPlayer("Robin", "Bird Cave", c.score) : player("77", "Mira", "Bird Cave", c.score, c.online);
        cell->changeResource(u);
        EXPECT_EQ(cell->user(), u);
        ASSERT_NE(cell->nowPlayingLabel(), nullptr);
        EXPECT_EQ(cell->nowPlayingLabel()->text(), c.playing);
        EXPECT_EQ(cell->playerNameLabel()->text(), u->name());
        EXPECT_EQ(cell->rivorPtsLabel()->text(), c.points);
        // The label exists only for another player who is online; in the other rows the accessor
        // has to give null, not a hidden or empty label.
        EXPECT_EQ(cell->onlineStatusLabel() != nullptr, c.onlineLabel);
        if (cell->onlineStatusLabel()) {
            EXPECT_EQ(cell->onlineStatusLabel()->text(), "ONLINE");
            EXPECT_TRUE(sameColor(cell->onlineStatusLabel()->textColor(), 90.f / 255, 180.f / 255, 90.f / 255));
            // The last subview is drawn on top, so the points must come after the online label
            // even though that label is there only in some cases.
            EXPECT_EQ(builtViews(cell).back(), cell->rivorPtsLabel()) << "the points stay on top";
        }
        // The picture shows this player and is no frame of its own.
        EXPECT_TRUE(cell->profileView()->unframed());
    }
    VuzoVedev::setSuccessfullyBootstrapped(false);
}

// Without the name of a game the line under the name stays empty, for
// every kind of player: never "Last played" or "Playing" alone.
TEST(PlayerBanner, NoGameLineWithoutTheGamesName) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    BannerBundle bundle;
    VuzoVedev::setSuccessfullyBootstrapped(true);
    // Kind 0 is the local player, 1 another who is offline and 2 another who is online. These are
    // the three branches that otherwise choose the words before the game's name.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        OFPlayerBannerCell* cell = loadBanner();
        ASSERT_NE(cell, nullptr);
        cell->changeResource(kind == 0 ? localPlayer("Robin", "", 10) : player("77", "Mira", "", 10, kind == 2));
        ASSERT_NE(cell->nowPlayingLabel(), nullptr);
        EXPECT_EQ(cell->nowPlayingLabel()->text(), "");
    }
    VuzoVedev::setSuccessfullyBootstrapped(false);
}

TEST(PlayerBanner, TheFrameNeedsAHolderTwoLevelsUpAndLeavesWithTheCell) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    BannerBundle bundle;
    OFPlayerBannerCell* cell = loadBanner();
    ASSERT_NE(cell, nullptr);
    cell->setFrame(CGRectMake(0, 0, 480, 58));
    cell->changeResource(player("77", "Mira", "Bird Cave", 1200, false));

    // Loose, or in only one view: no frame, the name at x 9.
    EXPECT_EQ(cell->frameView(), nullptr);
    EXPECT_FLOAT_EQ(cell->playerNameLabel()->frame().origin.x, 9.0f);
    EXPECT_FLOAT_EQ(cell->nowPlayingLabel()->frame().origin.x, 9.0f);
    UIView* bannerFrame = plainView(CGRectMake(0, 0, 480, 58));
    // This gives the cell a superview but no view above that. The frame needs the second level, so
    // the name has to stay at x 9.
    bannerFrame->addSubview(cell);
    cell->layoutSubviews();
    EXPECT_EQ(cell->frameView(), nullptr);
    EXPECT_FLOAT_EQ(cell->playerNameLabel()->frame().origin.x, 9.0f);

    // In the frame's holder: the frame hangs in the holder, centred on the picture.
    UIView* holder = plainView(CGRectMake(0, 0, 480, 320));
    // The strip is set 10 down in the holder so that holder and cell coordinates differ. The
    // picture's centre is 3 + 36 / 2 = 21 in the cell, hence (21, 31) in the holder; a frame
    // placed without converting would sit at y 21.
    bannerFrame->setFrame(CGRectMake(0, 10, 480, 58));
    holder->addSubview(bannerFrame);
    cell->layoutSubviews();
    UIImageView* frame = cell->frameView();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->superview(), holder);
    EXPECT_EQ(frame->image(), OFImageLoader::loadImage("OFPlayerFrame.png"));
    EXPECT_TRUE(CGRectEqualToRect(cell->profileView()->frame(), CGRectMake(3, 3, 36, 36)));
    EXPECT_FLOAT_EQ(frame->center().x, 21.0f);
    EXPECT_FLOAT_EQ(frame->center().y, 31.0f);  // 10 down in the holder
    // Once there is a frame, the name and game lines start 9 points after its right edge instead
    // of 9 points from the cell's left edge.
    const float right = CGRectGetMaxX(frame->frame());
    EXPECT_FLOAT_EQ(cell->playerNameLabel()->frame().origin.x, right + 9.0f);
    EXPECT_FLOAT_EQ(cell->nowPlayingLabel()->frame().origin.x, right + 9.0f);
    // Laid out again: still one frame.
    cell->layoutSubviews();
    int frames = 0;
    // The strip's own view is a plain UIView, so among the holder's children the cast finds frames
    // and nothing else.
    for (UIView* v : holder->subviews()) frames += dynamic_cast<UIImageView*>(v) != nullptr;
    EXPECT_EQ(frames, 1);

    // Points at the right: label, divider and icon placed from the text's width.
    const CGRect points = cell->rivorPtsLabel()->frame();
    // The three places all follow from the width of the points text. With a width of 30 the label
    // starts at 450, the icon at 431 and the divider at 422, so a longer score pushes all of them
    // to the left.
    const float P = points.size.width;
    EXPECT_FLOAT_EQ(points.origin.x, 480 - P);
    EXPECT_FLOAT_EQ(cell->separatorView()->frame().origin.x, 480 - (P + 28));
    EXPECT_FLOAT_EQ(cell->rivorPtsView()->frame().origin.x, 480 - (P + 19));
    EXPECT_GT(P, 15.0f);

    // Moved to another holder: the frame follows, none is left behind.
    UIView* otherHolder = plainView(CGRectMake(0, 0, 480, 320));
    UIView* otherFrame = plainView(CGRectMake(0, 100, 480, 58));
    otherHolder->addSubview(otherFrame);
    // Adding the cell to a new parent takes it out of the old one. The old holder must already be
    // free of the frame at that moment, before the next layout hangs a new one.
    otherFrame->addSubview(cell);
    for (UIView* v : holder->subviews()) EXPECT_EQ(dynamic_cast<UIImageView*>(v), nullptr) << "the frame left too";
    cell->layoutSubviews();
    ASSERT_NE(cell->frameView(), nullptr);
    EXPECT_EQ(cell->frameView()->superview(), otherHolder);
    // The strip is 100 down in this holder and the picture's centre 21 down in the strip: 121.
    EXPECT_FLOAT_EQ(cell->frameView()->center().y, 121.0f);

    // The frame is not a child of the cell, so it would stay behind in the holder if the cell did
    // not take it down when it leaves its parent.
    cell->removeFromSuperview();
    EXPECT_EQ(cell->frameView(), nullptr);
    for (UIView* v : otherHolder->subviews()) EXPECT_EQ(dynamic_cast<UIImageView*>(v), nullptr);
}

TEST(PlayerBanner, OnTheLargeScreenAnOnlinePlayersLineFollowsTheLabel) {
    NSAutoreleasePool pool;
    UITestDriver driver("ipad", 3);
    BannerBundle bundle;
    OFPlayerBannerCell* cell = loadBanner();
    ASSERT_NE(cell, nullptr);
    UIView* holder = plainView(CGRectMake(0, 0, 640, 480));
    UIView* bannerFrame = plainView(CGRectMake(0, 0, 640, 78));
    holder->addSubview(bannerFrame);
    bannerFrame->addSubview(cell);
    // The cell gets its size and its two outer views before the player. The checks follow
    // changeResource with no layoutSubviews in between, so feeding the player has to hang the
    // frame and place the lines.
    cell->setFrame(CGRectMake(0, 0, 640, 70));
    cell->changeResource(player("77", "Mira", "Bird Cave", 1200, true));
    EXPECT_TRUE(CGRectEqualToRect(cell->profileView()->frame(), CGRectMake(6, 6, 50, 50)));
    ASSERT_NE(cell->frameView(), nullptr);
    EXPECT_EQ(cell->frameView()->image(), OFImageLoader::loadImage("OFPlayerFrameIPad.png"));
    const float x0 = CGRectGetMaxX(cell->frameView()->frame());
    ASSERT_NE(cell->onlineStatusLabel(), nullptr);
    // ((70 - 20) - 14) / 2 + 20 = 38
    EXPECT_TRUE(CGRectEqualToRect(cell->onlineStatusLabel()->frame(), CGRectMake(x0 + 8, 38, 55, 14)));
    // The game line starts after the label: 8 for the gap, 55 for the label's width, then 9 less
    // 5, so 67 points right of the frame. Its y is half the cell's height of 70 less 2, which is
    // 33.
    EXPECT_FLOAT_EQ(cell->nowPlayingLabel()->frame().origin.x, x0 + 8 + 55 + 9 - 5);
    EXPECT_FLOAT_EQ(cell->nowPlayingLabel()->frame().origin.y, 35 - 2);
    EXPECT_FLOAT_EQ(cell->playerNameLabel()->font()->pointSize(), 17.0f);
    EXPECT_FLOAT_EQ(cell->nowPlayingLabel()->font()->pointSize(), 14.0f);
    EXPECT_FLOAT_EQ(cell->rivorPtsLabel()->font()->pointSize(), 12.0f);
}

TEST(PlayerBanner, TapsReachTheScreenItStandsFor) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    BannerBundle bundle;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    window->makeKeyWindow();
    // The dashboard's landscape points, turned into the portrait window.
    UIView* holder = plainView(CGRectMake(0, 0, 480, 320));
    holder->setCenter(CGPointMake(160, 240));
    holder->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    window->addSubview(holder);
    UIView* bannerFrame = plainView(CGRectMake(0, 0, 480, 58));
    holder->addSubview(bannerFrame);

    auto* screen = NSCreate<BannerTestScreen>();
    auto* plain = NSCreate<BannerTestPlainScreen>();
    OFPlayerBannerCell* cell = loadBanner();
    ASSERT_NE(cell, nullptr);
    cell->setFrame(CGRectMake(0, 0, 480, 58));
    bannerFrame->addSubview(cell);
    cell->changeResource(player("77", "Mira", "Bird Cave", 1200, false));
    window->layoutIfNeeded();

    // Taps a second apart: the picture takes a quick second tap for a double tap.
    driver.tap(cell->profileView());  // no provider yet: nothing, no crash
    driver.advance(1);
    // From here on the same cell has a screen to tell. The first tap above must have left no
    // trace, since the list checked below begins with the picture's handler.
    cell->setBannerProvider(screen);
    driver.tap(cell->profileView());
    driver.advance(1);
    driver.tap(cell->playerNameLabel());
    driver.advance(1);
    // The picture's tap gives one entry, not two: a screen with a picture handler does not get
    // onBannerClicked for that tap as well.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"bannerProfilePictureTouched", "onBannerClicked"}));

    // This screen has no picture handler, so a tap on the picture has to fall back to
    // onBannerClicked.
    cell->setBannerProvider(plain);
    driver.tap(cell->profileView());
    driver.advance(1);
    EXPECT_EQ(plain->calls, (std::vector<std::string>{"onBannerClicked"}));
    // The stack hands the screen over by selector; a screen that provides no
    // banner hears nothing.
    cell->performSelector(sel("setBannerProvider:"), NSArg(static_cast<NSObject*>(NSCreate<BannerTestOtherScreen>())));
    // The provider is not null after the selector call, so the silence checked below comes from
    // what the screen lacks and not from a missing provider.
    ASSERT_NE(cell->bannerProvider(), nullptr);
    driver.tap(cell->profileView());
    driver.advance(1);
    driver.tap(cell->playerNameLabel());
    // Both counts are the ones reached before: one call on the plain screen, two on the other. The
    // former providers hear nothing more once they are replaced.
    EXPECT_EQ(plain->calls.size(), 1u);
    EXPECT_EQ(screen->calls.size(), 2u);
    cell->setBannerProvider(nullptr);
    window->setHidden(true);
}

TEST(ProfileComparisonUser, ShowsThePlayersPointsAndTurnsThePictureInLandscape) {
    NSAutoreleasePool pool;
    struct Case {
        int orientation;
        bool turned;
    };
    for (const Case c : {Case{1, false}, Case{3, true}}) {
        UITestDriver driver("iphone", c.orientation);
        PlayerBannerOrientation turned(c.orientation);
        auto* side = NSMakeAutoreleased<OFProfileComparisonUser>(
            [](OFProfileComparisonUser* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 60)); });
        auto* avatar = NSMakeAutoreleased<OFImageView>([](OFImageView* v) { return v->initWithFrame(CGRectMake(0, 0, 40, 40)); });
        auto* score = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(50, 0, 50, 20)); });
        // The outlets are set by hand, as loading a nib would do, and have to be there before
        // awakeFromNib, which turns the avatar.
        side->setAvatar(avatar);
        side->setScore(score);
        side->awakeFromNib();
        // A quarter turn has a = 0, b = 1 and c = -1. The values are compared exactly, so a matrix
        // whose cosine came out as a tiny number instead of 0 would not count as turned.
        const CGAffineTransform t = avatar->transform();
        EXPECT_EQ(t.b == 1 && t.c == -1 && t.a == 0, c.turned) << c.orientation;
        // The score is below zero on purpose: the banner shows such a score as "0", while this
        // view has to keep the sign.
        OFUser* u = player("77", "Mira", "Bird Cave", -3, false);
        u->setUsesFacebookProfilePicture(true);
        side->setUser(u);
        EXPECT_EQ(side->user(), u);
        EXPECT_EQ(score->text(), "-3");  // signed, as the comparison shows it
        EXPECT_FALSE(avatar->useFacebookOverlay());
    }
}

namespace {
// All three channels must be less than the tolerance away; a difference of exactly 24 already
// fails. The margin leaves room for blending and rounding in the drawn picture.
bool playerBannerNear(UITestDriver::Pixel p, int r, int g, int b, int tolerance = 24) {
    return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance;
}
}  // namespace

TEST(PlayerBannerReview, TheFourFacesOnAPage) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    BannerBundle bundle;
    PlayerBannerOrientation turned(3);
    VuzoVedev::setSuccessfullyBootstrapped(true);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    window->makeKeyWindow();
    UIView* holder = plainView(CGRectMake(0, 0, 480, 320));
    holder->setCenter(CGPointMake(160, 240));
    holder->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    holder->setBackgroundColor(UIColor::colorWithRed(0.93f, 0.95f, 0.93f, 1));
    window->addSubview(holder);

    // The fourth face is null, which gives the offline strip. It has no frame, so the last loop of
    // the case stops after three.
    OFUser* faces[] = {localPlayer("Robin", "Bird Cave", 4100), player("77", "Mira", "Bird Cave", 12480, true),
                       player("78", "Okke", "Sky Lanes", 935, false), nullptr};
    std::vector<Ref<OFPlayerBannerCell>> cells;
    for (int i = 0; i < 4; ++i) {
        // The strips start at y 8, 86, 164 and 242 and are 58 tall, which leaves 20 points of page
        // between them. The pixel at y 74 lies in the first gap, between 66 and 86.
        UIView* bannerFrame = plainView(CGRectMake(0, 8 + i * 78.0f, 480, 58));
        holder->addSubview(bannerFrame);
        OFPlayerBannerCell* cell = loadBanner();
        ASSERT_NE(cell, nullptr);
        cell->setFrame(CGRectMake(0, 0, 480, 58));
        bannerFrame->addSubview(cell);
        cell->changeResource(faces[i]);
        cells.emplace_back(cell);
    }
    window->layoutIfNeeded();
    const std::string path = std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/player-banner.png";
    ASSERT_TRUE(driver.screenshot(std::getenv("BIRD_WRITE_REVIEW") ? path : std::string()));
    // The page between the strips, and each strip darker than it.
    EXPECT_TRUE(playerBannerNear(driver.screenshotPixel(240, 74), 237, 242, 237)) << "page";
    for (int i = 0; i < 4; ++i) {
        // Each sample is taken 50 points down in its strip, near the lower edge. The page's
        // channels add up to about 716, so a sum below 400 means the strip was really drawn there.
        const auto p = driver.screenshotPixel(300, 8 + i * 78 + 50);
        EXPECT_LT(p.r + p.g + p.b, 400) << "strip " << i;
    }
    // Each player's frame sits round the picture, rim lighter than the strip.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(cells[static_cast<size_t>(i)]->frameView(), nullptr);
        // The frame hangs in the holder, whose points are those of the landscape screenshot, so
        // its rectangle can be used for pixels without converting.
        const CGRect f = cells[static_cast<size_t>(i)]->frameView()->frame();
        int brightest = 0;
        for (int dy = 0; dy < 7; ++dy) {
            // Goes down the frame's middle column from its top edge for seven points and keeps the
            // brightest sum. The rim need not lie on an exact row, but somewhere it must be over
            // 450, where the strip is under 400.
            const auto p = driver.screenshotPixel(static_cast<int>(f.origin.x + f.size.width / 2),
                                                  static_cast<int>(f.origin.y) + dy);
            brightest = std::max(brightest, p.r + p.g + p.b);
        }
        EXPECT_GT(brightest, 450) << "frame " << i;
    }
    VuzoVedev::setSuccessfullyBootstrapped(false);
    window->setHidden(true);
}
