// What goes out on the signed "xp/" path from a started client with a
// signed-in player: an announcement marked read, abuse reports after the
// sheet's answer; and the push token's environment from the client's switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../session/SessionTestSupport.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNumber.h"
#include "OFAbuseReporter.h"
#include "OFAnnouncement.h"
#include "OFAnnouncementService.h"
#include "OFPushNotificationService.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "OFUser.h"
#include "OFXPRequest.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "UIKit/UIDevice.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace signed_paths_test {

using namespace sessiontest;

namespace {

// Keeps the run loop turning for a fixed time, for checks that no further request goes out.
void spinFor(double seconds) {
    double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
}

// A screen that counts its loading overlay.
class ReportingScreen : public UIViewController {
    // Stands in for the screen that a report is made from. A finished report should raise both
    // counts by one; a cancelled one should leave both alone.
    NS_CLASS(ReportingScreen, UIViewController)
public:
    void showLoadingScreen() { ++shown; }
    void hideLoadingScreen() { ++hidden; }
    int shown = 0, hidden = 0;
};

// A started client whose player "1" has a user session.
class SignedPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        c.server.addUser({"1", "Ann", 0});
        // The pattern accepts any player id, so one route answers for the players 2, 3 and 4
        // reported below.
        c.server.routeMatching("POST", "/xp/users/[^/]+/abuse_flags", [](const auto&, const auto&) {
            return SocialTestServer::Reply{200, "{}", "application/json"};
        });
        c.start();
        VuzoVedev::setClientApplicationId("app-7");
        VuzoVedev::setLocalUser(NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("1"); }));
        ASSERT_TRUE(c.session()->loginUserId("1", ""));
        // Logging in only starts the session. The tests need it established, and the second wait
        // lets the change finish so that no login step is still running when they send.
        ASSERT_TRUE(spinUntil([&] { return c.session()->isUserSessionEstablished(); }));
        ASSERT_TRUE(spinUntil([&] { return c.session()->sessionChangeAllowed(); }));
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
        screen = NSCreate<ReportingScreen>();
        window->addSubview(screen->view());
    }
    // Scripted answers and the key window belong to the classes, not to this fixture, and would
    // otherwise carry over into the next test.
    void TearDown() override {
        UIActionSheet::clearScriptedAnswers();
        UIWindow::resignKeyWindow();
    }
    // The server's log also holds what the client sent while starting up, so reports are picked
    // out by their path. The log's order is kept, which makes back() the newest report.
    std::vector<SocialTestServer::LoggedRequest> abuseReports() {
        std::vector<SocialTestServer::LoggedRequest> out;
        for (auto& r : c.server.requestLog())
            if (r.path.find("/abuse_flags") != std::string::npos) out.push_back(r);
        return out;
    }

    ClientAndServer c;
    UIWindow* window = nullptr;
    Ref<ReportingScreen> screen;
};

// Registers the two methods under their names, so that they can be reached by selector.
NS_IMPLEMENT_CLASS(ReportingScreen, UIViewController, cls.method("showLoadingScreen", &ReportingScreen::showLoadingScreen);
                   cls.method("hideLoadingScreen", &ReportingScreen::hideLoadingScreen);)

TEST_F(SignedPathsTest, MarkingAnAnnouncementReadSendsOneSignedPutAndLowersTheCounts) {
    // Built from the application id "app-7" set in SetUp and the announcement's own id "a1".
    const std::string path = "/xp/games/app-7/announcements/a1/read";
    OFAnnouncementService* service = OFAnnouncementService::sharedInstance();
    ASSERT_TRUE(service);
    // The service and the client each keep a count of their own. Both start at 2 so that a drop to
    // 1 can be seen in each.
    service->setUnseenAnnouncementCount(2);
    VuzoVedev::setUnreadAnnouncementCount(2);
    Ref<OFAnnouncement> a = NSCreate<OFAnnouncement>();
    a->setResourceId("a1");
    a->setIsUnread(true);
    a->setOriginalPostDateFromString("2026-05-06T07:08:09Z");
    a->markAsRead();
    // From here to the date check the loop does not run, so the flag, both counts and the date
    // must change within markAsRead, without waiting for the server.
    EXPECT_FALSE(a->isUnread());
    EXPECT_EQ(service->unseenAnnouncementCount(), 1u);
    EXPECT_EQ(VuzoVedev::unreadAccouncementCount(), 1);
    ASSERT_TRUE(VuzoVedev::lastAnnouncementDateForLocalUser());
    EXPECT_EQ(OFResource::stringFromDate(VuzoVedev::lastAnnouncementDateForLocalUser()), "2026-05-06T07:08:09Z");
    ASSERT_TRUE(spinUntil([&] { return c.server.requestsTo(path).size() == 1; }));
    a->markAsRead();  // already read: nothing more
    spinFor(0.3);
    auto log = c.server.requestsTo(path);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "PUT");
    EXPECT_TRUE(log[0].verified) << log[0].refusal;
    EXPECT_EQ(c.server.announcementsRead(), (std::set<std::string>{"a1"}));
    EXPECT_EQ(service->unseenAnnouncementCount(), 1u);

    // With the count at 0 the counts stay, the date still moves.
    service->setUnseenAnnouncementCount(0);
    // Its date is later than the first announcement's, 1 June against 6 May, so a move of the
    // stored date is visible.
    Ref<OFAnnouncement> b = NSCreate<OFAnnouncement>();
    b->setResourceId("a2");
    b->setIsUnread(true);
    b->setOriginalPostDateFromString("2026-06-01T00:00:00Z");
    b->markAsRead();
    EXPECT_EQ(service->unseenAnnouncementCount(), 0u);
    EXPECT_EQ(OFResource::stringFromDate(VuzoVedev::lastAnnouncementDateForLocalUser()), "2026-06-01T00:00:00Z");
    // The request goes out even though there was no count left to lower.
    ASSERT_TRUE(spinUntil([&] { return c.server.requestsTo("/xp/games/app-7/announcements/a2/read").size() == 1; }));
}

TEST_F(SignedPathsTest, AbuseReportsGoOutOnlyWhenConfirmed) {
    // Cancel (the last button) sends nothing and shows no loading screen.
    UIActionSheet::scriptAnswers({1});
    OFAbuseReporter::reportAbuseByUserForumPost("2", "p9", screen);
    // The reporter lives until the sheet has been answered, so reaching zero means that the cancel
    // has been handled.
    ASSERT_TRUE(spinUntil([&] { return OFAbuseReporter::liveReporters() == 0; }));
    spinFor(0.2);
    EXPECT_TRUE(abuseReports().empty());
    EXPECT_EQ(screen->shown + screen->hidden, 0);

    // No player: no sheet at all, so the answer queued for one stays queued.
    UIActionSheet::scriptAnswers({0});
    OFAbuseReporter::reportAbuseByUser("", screen);
    // Checked without running the loop: with an empty player id no reporter may be left alive when
    // the call returns.
    EXPECT_EQ(OFAbuseReporter::liveReporters(), 0);
    spinFor(0.1);
    EXPECT_EQ(UIActionSheet::scriptedAnswersLeft(), 1u);
    // Removes the unused answer so that the cases below start with an empty queue.
    UIActionSheet::clearScriptedAnswers();

    // Reports on a post or a thread name the item and its type; a report on a player has only the
    // abuse type, and that type is "chat" instead of "forum".
    struct Case {
        const char* what;
        std::function<void()> report;
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;
    } cases[] = {
        {"post", [&] { OFAbuseReporter::reportAbuseByUserForumPost("2", "p9", screen); }, "/xp/users/2/abuse_flags",
         {{"abuse_type", "forum"}, {"flaggable_id", "p9"}, {"flaggable_type", "Post"}}},
        {"thread", [&] { OFAbuseReporter::reportAbuseByUserForumThread("3", "d4", screen); }, "/xp/users/3/abuse_flags",
         {{"abuse_type", "forum"}, {"flaggable_id", "d4"}, {"flaggable_type", "Discussion"}}},
        {"player", [&] { OFAbuseReporter::reportAbuseByUser("4", screen); }, "/xp/users/4/abuse_flags",
         {{"abuse_type", "chat"}}},
    };
    // Neither the server's log nor the screen's counts are reset between cases, so everything is
    // compared with a running total: after the third case there are 3 reports, 3 shows and 3
    // hides.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        UIActionSheet::scriptAnswers({0});  // "Yes, Report"
        k.report();
        // The log is read directly after this wait, so the test relies on a reporter staying alive
        // until its request has reached the server.
        ASSERT_TRUE(spinUntil([&] { return OFAbuseReporter::liveReporters() == 0; }));
        ++n;
        auto reports = abuseReports();
        ASSERT_EQ(reports.size(), std::size_t(n));
        const auto& r = reports.back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, k.path);
        EXPECT_TRUE(r.verified) << r.refusal;
        auto own = r.parameters;
        // The signing parameters are dropped, as their values are not part of the case; r.verified
        // has already covered the signature.
        own.erase(std::remove_if(own.begin(), own.end(), [](auto& p) { return p.first.rfind("oauth", 0) == 0; }),
                  own.end());
        // Both lists are sorted, so the order in which the fields were sent does not matter.
        std::sort(own.begin(), own.end());
        auto expected = k.fields;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(own, expected);
        EXPECT_EQ(screen->shown, n);
        EXPECT_EQ(screen->hidden, n);
    }
}

TEST_F(SignedPathsTest, PushTokenNamesTheEnvironmentOfTheSandboxSwitch) {
    // The token goes on the signed OAuth path through a provider of the test's own.
    Ref<OFProvider> provider = OFProvider::providerWithProductKey(c.server.options().consumerKey,
                                                                 c.server.options().consumerSecret);
    // Local to the test and handed to the provider by pointer, so it has to be detached before the
    // function ends.
    struct Approved : OFProviderHost {
        bool hasUserApprovedRivor() override { return true; }
        bool isConnectedToInternet() override { return true; }
    } host;
    provider->setHost(&host);
    SocialTestServer::Token token = c.server.issueAccessToken("1");
    provider->setAccessToken(token.token, token.secret);
    // From here the service calls use this provider, until the null at the end of the test.
    OFService::setProviderForActions(provider);
    // Six bytes, to go past one group of four: the expected text is 0011aabb, an escaped space,
    // then ccdd. The leading 00 shows that zero digits are kept.
    const uint8_t bytes[] = {0x00, 0x11, 0xaa, 0xbb, 0xcc, 0xdd};
    NSData* tokenData = NSData::dataWithBytes(bytes, sizeof bytes);
    const std::string path = "/push_notification_device_tokens.xml";
    for (bool sandbox : {true, false}) {
        SCOPED_TRACE(sandbox);
        VuzoVedev::setMUseSandboxPushNotificationServer(sandbox);
        // The log keeps growing over both passes, so each pass looks for one request more than it
        // found.
        std::size_t before = c.server.requestsTo(path).size();
        OFPushNotificationService::setDeviceToken(tokenData, nullptr, nullptr);
        ASSERT_TRUE(spinUntil([&] { return c.server.requestsTo(path).size() == before + 1; }));
        auto r = c.server.requestsTo(path).back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.param("apns_environment"), sandbox ? "sandbox" : "production");
        EXPECT_EQ(r.param("udid"), UIDevice::currentDevice()->uniqueIdentifier());
        EXPECT_EQ(r.param("device_token"), "0011aabb%20ccdd");
    }
    // No token: nothing is sent, the failure runs.
    std::size_t before = c.server.requestsTo(path).size();
    OFPushNotificationService::setDeviceToken(nullptr, nullptr, nullptr);
    spinFor(0.2);
    EXPECT_EQ(c.server.requestsTo(path).size(), before);
    // The provider is shut down while its host is still set, then taken away from the services.
    // The host goes last, before the local object it points to is destroyed.
    provider->shutdown();
    OFService::setProviderForActions(nullptr);
    provider->setHost(nullptr);
}

}  // namespace

}  // namespace signed_paths_test
