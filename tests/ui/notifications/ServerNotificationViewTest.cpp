// The banner a server reply asks for: which labels and marks show, which
// pictures hide, show at once or are waited for (over loopback HTTP), and
// the input responses a banner could send.
#include <atomic>
#include <chrono>
#include <thread>

#include "BannerFixture.h"
#include "Foundation/NSRunLoop.h"
#include "HTTPTestServer.h"
#include "ImageFixtures.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "Foundation/NSArray.h"
#include "OFClientCallRecord.h"
#include "OFInputResponseOpenDashboard.h"
#include "OFInputResponsePerformSelector.h"
#include "OFInputResponsePushController.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewController.h"
#include "OFServerNotification.h"
#include "OFServerNotificationView.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

using ServerBanners = BannerFixture;

// Each pair goes to the setter its name matches, and fields left out are never set. An unknown
// name records a failure but doesn't stop the build, so the notice still comes back with its other
// fields filled in.
OFServerNotification* notice(std::initializer_list<std::pair<const char*, const char*>> fields) {
    OFServerNotification* n = NSCreate<OFServerNotification>();
    for (const auto& [key, value] : fields) {
        const std::string k = key;
        if (k == "text") n->setText(value);
        else if (k == "detail") n->setDetail(value);
        else if (k == "score") n->setScore(value);
        else if (k == "backDefaultImage") n->setBackgroundDefaultImage(value);
        else if (k == "backImage") n->setBackgroundImage(value);
        else if (k == "iconDefaultImage") n->setIconDefaultImage(value);
        else if (k == "iconImage") n->setIconImage(value);
        else if (k == "statusDefaultImage") n->setStatusDefaultImage(value);
        else if (k == "statusImage") n->setStatusImage(value);
        else ADD_FAILURE() << "no field " << k;
    }
    return n;
}


}  // namespace

// Every row is put on a newly loaded banner, so labels shown or hidden for one row can't carry
// over into the next.
TEST_F(ServerBanners, TextsAndTheScoreShowAsTheNoticeAsks) {
    struct Case {
        const char* name;
        OFServerNotification* n;
        bool one, two;
        bool number;
    };
    // Text alone takes the single label, and text with a detail takes the two-line pair instead. A
    // detail without a text shows neither, and an empty score hides the number just as a missing
    // one does.
    const Case cases[] = {
        {"text only", notice({{"text", "Double seeds today"}}), true, false, false},
        {"text and detail", notice({{"text", "Sky Cup"}, {"detail", "starts at noon"}, {"score", "1200"}}), false, true, true},
        {"neither", notice({{"detail", "no first line"}, {"score", ""}}), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* banner = load<OFServerNotificationView>("ServerNotificationView");
        ASSERT_TRUE(banner);
        banner->configureServerNotification(c.n, window_);
        EXPECT_EQ(!banner->notice()->isHidden(), c.one);
        EXPECT_EQ(!banner->twoLineTopLabel()->isHidden(), c.two);
        EXPECT_EQ(!banner->twoLineBottomLabel()->isHidden(), c.two);
        // Contents are compared only for the labels the row expects to see; what a hidden label
        // holds is left open.
        if (c.one) {
            EXPECT_EQ(banner->notice()->text(), c.n->text());
        }
        if (c.two) {
            EXPECT_EQ(banner->twoLineTopLabel()->text(), c.n->text());
            EXPECT_EQ(banner->twoLineBottomLabel()->text(), c.n->detail());
        }
        EXPECT_EQ(!banner->numberLabel()->isHidden(), c.number);
        EXPECT_EQ(!banner->smallRivorIconForNumber()->isHidden(), c.number);
        if (c.number) {
            EXPECT_EQ(banner->numberLabel()->text(), "1200");
        }
        // None of the rows gives a picture address, so the banner has nothing to wait for and has
        // started by the time the configure call returns.
        EXPECT_TRUE(banner->hasStarted()) << "no download: at once";
        EXPECT_DOUBLE_EQ(banner->notificationDuration(), 4.0);
        banner->removeFromSuperview();
    }
}

TEST_F(ServerBanners, PicturesWithoutANameOrURLHideAndANamedOneShowsAtOnce) {
    auto* banner = load<OFServerNotificationView>("ServerNotificationView");
    banner->configureServerNotification(
        notice({{"text", "Welcome"}, {"iconDefaultImage", "HighScoreNotificationIcon.png"}}), window_);
    // The notice gives neither a default name nor an address for the background and the status
    // mark, so both hide, while the icon has a default name and stays.
    EXPECT_TRUE(banner->backgroundImage()->isHidden());
    EXPECT_TRUE(banner->statusIndicator()->isHidden());
    EXPECT_FALSE(banner->icon()->isHidden());
    ASSERT_TRUE(banner->icon()->defaultImage());
    // A picture named from the bundle doesn't count as a download, which is why the banner starts
    // without waiting.
    EXPECT_EQ(banner->downloadsNeeded(), 0);
    EXPECT_TRUE(banner->hasStarted());

    // A name the bundle lacks leaves the backup picture.
    auto* missing = load<OFServerNotificationView>("ServerNotificationView");
    missing->configureServerNotification(notice({{"text", "Hi"}, {"iconDefaultImage", "NoSuchPicture.png"}}), window_);
    EXPECT_EQ(missing->icon()->defaultImage(), OFImageLoader::loadImage("OFProfileIconDefaultSelf.png"));
}

// The three answers are let go one at a time through two counters: release is how many may be
// answered, answered how many have been. The banner must stay off the screen at 0, 1 and 2, and
// appear at 3 even though one of the answers is a 404.
TEST_F(ServerBanners, ABannerWaitsForItsThirdDownloadFailedOrNot) {
    HTTPTestServer server;
    // The server answers only as many pictures as the test lets go, whatever their order.
    std::atomic<int> release{0}, answered{0};
    // Four by four pixels of four bytes each make the 64 bytes, all set to 200.
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(4, 4, std::vector<uint8_t>(64, 200));
    auto held = [&](int status) {
        // The status is copied because it is a parameter of the outer lambda and is gone by the
        // time a request arrives. The counters and the picture are shared by reference, so all
        // three handlers draw on the same allowance.
        return [&, status](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            for (;;) {
                int n = answered.load();
                // Taking a turn has to be one atomic step. With release at 1, two handlers may
                // both read 0, but only one can change it to 1; the other fails, reads 1 on its
                // next round and keeps waiting. A spurious failure of the weak exchange just costs
                // another round.
                if (n < release.load() && answered.compare_exchange_weak(n, n + 1)) break;
                // Without this way out, a handler whose turn never comes, say after a failed
                // assertion, would loop on while the server stops.
                if (c.stopping()) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            c.respond(status, status == 200 ? std::string(png.begin(), png.end()) : "gone", {{"Content-Type", "image/png"}});
        };
    };
    server.handle("/back.png", held(200));
    server.handle("/status.png", held(404));
    server.handle("/icon.png", held(200));

    VuzoVedev::setDelegates(nullptr);
    OFNotification::sharedInstance()->showServerNotification(notice({{"text", "Pictures"},
                                                                     {"backImage", server.url("/back.png").c_str()},
                                                                     {"statusImage", server.url("/status.png").c_str()},
                                                                     {"iconImage", server.url("/icon.png").c_str()}}));
    driver_->runReady();
    // Release is still 0 here, so none of the three pictures can have been answered.
    EXPECT_TRUE(banners<OFServerNotificationView>().empty()) << "waiting, not on the screen";
    for (int n = 1; n <= 2; ++n) {
        release = n;
        // Waiting for the exact count makes sure this round's answer has been claimed before the
        // screen is looked at.
        ASSERT_TRUE(spinUntil(*driver_, [&] { return answered.load() == n; }));
        // The condition never holds, so this only lets time pass. A handler raises the count
        // before it responds, so the client needs a while to take the answer in, and a banner
        // shown too early needs the chance to appear.
        spinUntil(*driver_, [] { return false; }, 0.3);
        EXPECT_TRUE(banners<OFServerNotificationView>().empty()) << n << " of three";
    }
    release = 3;
    ASSERT_TRUE(spinUntil(*driver_, [&] { return banners<OFServerNotificationView>().size() == 1; }));
    OFServerNotificationView* banner = banners<OFServerNotificationView>()[0];
    EXPECT_EQ(banner->downloadsNeeded(), 3);
    // The count of finished downloads includes the failed one: two pictures and one 404 make 3. If
    // failures weren't counted, it would stop at 2 and the banner would wait on.
    EXPECT_EQ(banner->downloadsDone(), 3);
    EXPECT_TRUE(banner->isPresenting());
    EXPECT_EQ(banner->statusIndicator()->image(), banner->statusIndicator()->defaultImage())
        << "the failed one keeps its default";
}

// The stored notice must be gone as soon as the call returns, before the driver runs anything,
// while the banner itself is looked for only afterwards.
TEST_F(ServerBanners, AServerNoticeDiscardsTheStoredDefaultNotice) {
    VuzoVedev::setDelegates(nullptr);
    OFNotification* n = OFNotification::sharedInstance();
    n->setDefaultBackgroundNotice(OFNotificationData::dataWithText("New high score!", 4, 4));
    n->showServerNotification(notice({{"text", "Your score beat Ann's"}}));
    EXPECT_EQ(n->defaultBackgroundNotice(), nullptr);
    driver_->runReady();
    EXPECT_EQ(banners<OFServerNotificationView>().size(), 1u);
    // A null notice is accepted and adds nothing: the count stays at the one banner already there.
    n->showServerNotification(nullptr);
    driver_->runReady();
    EXPECT_EQ(banners<OFServerNotificationView>().size(), 1u);
}

namespace {

// A target that counts its calls, so a test can tell a selector that ran once from one that ran
// twice or not at all.
class Tapped : public NSObject {
    NS_CLASS(Tapped, NSObject)
public:
    int taps = 0;
    void tapped() { ++taps; }
};
// Registering the method under this name is what lets the selector find it at run time; a name not
// listed here, such as the one tried later, has nothing to call.
NS_IMPLEMENT_CLASS(Tapped, NSObject, cls.method("tapped", &Tapped::tapped);)

}  // namespace

TEST_F(ServerBanners, InputResponses) {
    // A selector on a target, which the response keeps alive.
    Tapped* target = NSCreate<Tapped>();
    OFInputResponsePerformSelector* perform = OFInputResponsePerformSelector::responseWithSelector(sel("tapped"), target);
    perform->respondToInput();
    EXPECT_EQ(target->taps, 1);
    OFInputResponsePerformSelector::responseWithSelector(sel("notThere"), target)->respondToInput();
    EXPECT_EQ(target->taps, 1) << "a selector the target lacks does nothing";

    // A name that makes no screen pushes nothing.
    UIViewController* root = NSCreate<UIViewController>();
    // The stack starts with the root alone, so a size of 1 below means nothing was pushed.
    UINavigationController* nav =
        NSMakeAutoreleased<UINavigationController>([&](UINavigationController* c) { return c->initWithRootViewController(root); });
    // Both ways of showing a screen are tried, since a failed lookup could leave its trace either
    // on the stack or as a modal screen.
    for (bool modal : {false, true}) {
        OFInputResponsePushController::responseWithControllerName("NoSuchScreen", nav, modal)->respondToInput();
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        EXPECT_EQ(nav->modalViewController(), nullptr);
    }

    // The dashboard on a tab with a screen made by name; a name that makes no
    // screen opens the tab alone.
    OFInputResponseOpenDashboard* open = NSMakeAutoreleased<OFInputResponseOpenDashboard>(
        [](OFInputResponseOpenDashboard* r) { return r->initWithTab("MyRivor", std::string("NoSuchScreen")); });
    // Dropping the calls recorded so far keeps the check below to what this response does.
    OFClientCallRecord::clear();
    open->respondToInput();
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), std::vector<std::string>{"MyRivor"});
    // This time the response is given a finished screen instead of a name, and that very object
    // must reach the launch as its only controller.
    OFInputResponseOpenDashboard* given = NSMakeAutoreleased<OFInputResponseOpenDashboard>(
        [&](OFInputResponseOpenDashboard* r) { return r->initWithTab("Leaderboards", root); });
    given->respondToInput();
    ASSERT_TRUE(VuzoVedev::lastLaunchedControllers());
    EXPECT_EQ(VuzoVedev::lastLaunchedControllers()->count(), 1u);
    EXPECT_EQ(VuzoVedev::lastLaunchedControllers()->objectAtIndex(0), root);
    // The launches made here are not left in the record for whichever test runs next.
    OFClientCallRecord::clear();

}
