// Action URLs through the real dispatcher: parsing, the system opener (a
// recording double), the approval wait and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "../core/FreshClientHome.h"
#include "OFClientCallRecord.h"
#include "OFDashboardScreens.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFURLDispatcher.h"
#include "OFURLDispatcherObserver.h"
#include "UIKit/UIApplication.h"
#include "VuzoVedev.h"

namespace {

// Both lists grow in the order the dispatcher calls back. Nothing here empties them, so a test
// that loops over several addresses clears them itself before each one.
struct RecordingObserver : OFURLDispatcherObserver {
    std::vector<std::string> willDispatch;
    std::vector<std::string> refused;
    void dispatcherWillDispatchActionWithParams(OFURLDispatcher*, const std::string& action, NSDictionary*) override {
        willDispatch.push_back(action);
    }
    void dispatcherWontDispatchAction(OFURLDispatcher*, NSURL* url) override {
        // A null address is noted as the text "nil", so the refusal still counts as an entry and
        // nothing is dereferenced.
        refused.push_back(url ? url->absoluteString() : "nil");
    }
};

// The screens' library stands in: only the game's page is asked for here.
struct GamePageScreens : OFDashboardScreens {
    // Ids in the order they were asked for. The test compares the whole list, so an extra request,
    // even with an empty id, would fail it.
    std::vector<std::string> gamePages;
    void showGameProfile(const std::string& id) override { gamePages.push_back(id); }
    void prepareGameProfilePush(UINavigationController*, UIViewController*) override {}
    void showController(UIViewController*, UIViewController*) override {}
    void hideController(UIViewController*) override {}
    void setTransitions(UIViewController*, const std::string&, const std::string&) override {}
    void cleanupSubviews(UIViewController*) override {}
    UIViewController* contentController(UIViewController*) override { return nullptr; }
    UIViewController* modalController(UIViewController*) override { return nullptr; }
    UIView* bgDropShadow(UIViewController*) override { return nullptr; }
    bool isTabbedDashboard(UIViewController*) override { return false; }
    std::string defaultTab(UIViewController*) override { return ""; }
    std::string offlineTab(UIViewController*) override { return ""; }
    UINavigationController* showTab(UIViewController*, const std::string&) override { return nullptr; }
    UINavigationController* selectedNavigationController(UIViewController*) override { return nullptr; }
    void setOnlineMode(UIViewController*) override {}
    void setOfflineMode(UIViewController*) override {}
    void showTabAtRoot(UIViewController*, const std::string&) override {}
    void refreshGameProfile(UIViewController*) override {}
    void reloadInactiveTabs(UIViewController*) override {}
    UIViewController* deadEndError(const std::string&, bool) override { return nullptr; }
    UIViewController* maintenanceNotice(const NSData*) override { return nullptr; }
    bool isErrorScreen(UIViewController*) override { return false; }
};

// Each test follows the same path: dispatch() parses an address and hands it to the process-wide
// dispatcher, settle() turns the run loop, and the results are read from "opened", the observer,
// the approval invocations or the client's own records. The opener, the log level and the login
// hooks are shared by the whole process, so SetUp replaces them and TearDown undoes that.
class URLDispatcherTest : public ::testing::Test {
protected:
    // The call record and the last launch are emptied first, because tests compare them with exact
    // values and a leftover from an earlier test would count against them.
    void SetUp() override {
        OFClientCallRecord::clear();
        VuzoVedev::forgetLastLaunch();
        // The opener that was in place comes back as the return value and is kept for TearDown.
        // Returning true reports a successful open without any browser being started.
        previousOpener = UIApplication::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // Several tests search the captured log for a message, so the level is set here and not
        // left to whatever ran before.
        previousLevel = OFLogging::loggingLevel();
        OFLogging::setLoggingLevel(kOFLogRankDiagnostic);
        // The prompt itself is replaced: the hook counts how often it was asked for and keeps both
        // invocations in Ref fields, so that a test can play the user's answer after this callback
        // has returned.
        VuzoVedev::setLoginScreens({[this](OFInvocation* accepted, OFInvocation* denied) {
                                        approvalPrompts++;
                                        accept = accepted;
                                        deny = denied;
                                    },
                                    nullptr});
        // The built-in actions' invocations hold their dispatcher, so only
        // the process-wide one is used; a waiting action is forgotten first.
        dispatcher = OFURLDispatcher::defaultDispatcher();
        dispatcher->approvalDenied();
    }
    // The opener and the login hook capture this fixture by pointer, so both must be taken out
    // before it is destroyed. The access choice is reset because tests approve or deny it and the
    // next one must not inherit that.
    void TearDown() override {
        UIApplication::setURLOpener(previousOpener);
        OFLogging::setLoggingLevel(previousLevel);
        VuzoVedev::setLoginScreens({});
        VuzoVedev::_resetHasUserSetRivorAccess();
        OFClientCallRecord::clear();
    }
    // The mapped actions run as invocations on the main run loop.
    void settle() {
        // Several short turns are made, so that work queued during one turn can still run in a
        // later one before the test looks at the results.
        for (int i = 0; i < 5; ++i) NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    // Includes the run loop turns, so the outcome can be checked as soon as this returns. A failed
    // ASSERT leaves only this helper: the calling test goes on, with nothing dispatched.
    void dispatch(const std::string& text) {
        NSURL* url = NSURL::URLWithString(text);
        ASSERT_NE(url, nullptr) << text;
        dispatcher->dispatchAction(url, &observer);
        settle();
    }
    // Whether the plain dashboard was asked for (no tab, no screens).
    static bool plainDashboardLaunched() { return VuzoVedev::lastLaunchDescription() == std::vector<std::string>{""}; }

    // Declared first and therefore destroyed last, after the Ref fields below have let go of their
    // invocations.
    NSAutoreleasePool pool;
    OFURLDispatcher* dispatcher = nullptr;
    RecordingObserver observer;
    std::vector<std::string> opened;
    UIApplication::URLOpener previousOpener;
    int previousLevel = 0;
    int approvalPrompts = 0;
    Ref<OFInvocation> accept, deny;
};

// Calls the parser directly, with no dispatcher involved. The query is cut at "&" and each piece
// at "="; a piece counts when that gives exactly two parts. In "a=1&b&c=2=3" the pieces have two,
// one and three parts, so "a" alone is kept.
TEST_F(URLDispatcherTest, QueryPairsKeepTwoPartPiecesAndDecodeOnlyValues) {
    struct Case {
        const char* url;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // A key stays as written while its value is decoded: "k%20y=v%20w" is stored as "k%20y" with
    // "v w". For a repeated key the later value wins. An empty side still makes two parts, so
    // "=empty" is stored under the empty key.
    const Case cases[] = {
        {"vuzovedev://x/act?a=1&b&c=2=3", {{"a", "1"}}},
        {"vuzovedev://x/act?k%20y=v%20w", {{"k%20y", "v w"}}},
        {"vuzovedev://x/act?a=1&a=2", {{"a", "2"}}},
        {"vuzovedev://x/act?=empty&x=", {{"", "empty"}, {"x", ""}}},
        {"vuzovedev://x/act?%7", {}},
        {"vuzovedev://x/act?&&&", {}},
    };
    for (const Case& c : cases) {
        NSDictionary* options = OFURLDispatcher::optionsForAction(NSURL::URLWithString(c.url));
        // A query without a usable pair gives an empty dictionary, not null. Null is the answer
        // for an address with no query at all, as checked after the loop.
        ASSERT_NE(options, nullptr) << c.url;
        // The count catches surplus keys, which the lookups below would miss.
        EXPECT_EQ(options->count(), c.expected.size()) << c.url;
        for (const auto& [key, value] : c.expected) EXPECT_EQ(options->stringForKey(key), value) << c.url << " " << key;
    }
    EXPECT_EQ(OFURLDispatcher::optionsForAction(NSURL::URLWithString("vuzovedev://x/act")), nullptr);
    // A JSON query that is not an object gives no parameters rather than a wrong type.
    EXPECT_EQ(OFURLDispatcher::optionsForAction(NSURL::URLWithString("vuzovedev://x/act?%7B%22a%22")), nullptr);
    // Decoded, the query is {"page": "Leaderboard","n":"a&b"}. The ampersand inside "n" must come
    // out as part of the value and not split the text into pairs.
    NSDictionary* json = OFURLDispatcher::optionsForAction(
        NSURL::URLWithString("vuzovedev://x/act?%7B%22page%22%3A%20%22Leaderboard%22%2C%22n%22%3A%22a%26b%22%7D"));
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->stringForKey("page"), "Leaderboard");
    EXPECT_EQ(json->stringForKey("n"), "a&b");
}

TEST_F(URLDispatcherTest, OpenBrowserOpensOnlyDecodedWebAddresses) {
    dispatch("vuzovedev://x/openBrowser?url=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1");
    dispatch("vuzovedev://x/openBrowser?url=HTTP%3A%2F%2Fexample.com%2F");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a?b=1", "HTTP://example.com/"}));
    EXPECT_TRUE(observer.refused.empty());

    opened.clear();
    const char* refused[] = {"file%3A%2F%2F%2Fetc%2Fpasswd", "javascript%3Aalert(1)", "ssh%3A%2F%2Fhost",
                             "https%3A%2F%2F", "%2Fetc%2Fpasswd"};
    for (const char* address : refused) {
        for (const char* action : {"openBrowser", "openModalBrowser"}) {
            // Emptied for each pair of action and address, so that the count of one belongs to
            // this dispatch and an earlier refusal can't hide a missing one.
            observer.refused.clear();
            dispatch(std::string("vuzovedev://x/") + action + "?url=" + address);
            EXPECT_EQ(observer.refused.size(), 1u) << action << " " << address;
        }
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(OFClientCallRecord::calls().empty());

    // Missing or wrong-typed url: logged, nothing opened.
    dispatch("vuzovedev://x/openBrowser?link=https%3A%2F%2Fexample.com");
    // This overload takes the action name and its parameters directly, which lets the test put a
    // dictionary where a string is expected. It bypasses dispatch(), so the run loop has to be
    // turned by hand.
    dispatcher->dispatchAction("openBrowser", NSDictionary::dictionaryWithObject(NSDictionary::dictionary(), "url"));
    settle();
    EXPECT_TRUE(opened.empty());
}

// The first two addresses have the right scheme but no action, with and without the slash. The
// third has a valid action under another scheme, and the last scheme merely begins like the right
// one, so a prefix comparison would wrongly accept it.
TEST_F(URLDispatcherTest, RefusesOtherSchemesAndEmptyActions) {
    for (const char* text : {"vuzovedev://x/", "vuzovedev://x", "http://x/login", "vuzovedevx://x/login"}) {
        observer.refused.clear();
        dispatch(text);
        EXPECT_EQ(observer.refused, std::vector<std::string>{text}) << text;
    }
    // This list is not cleared in the loop, so being empty here covers all four addresses.
    EXPECT_TRUE(observer.willDispatch.empty());
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
}

// An unknown action is not a refusal: the observer is told that it goes ahead, the log names it,
// and the plain dashboard opens as the fallback.
TEST_F(URLDispatcherTest, UnmappedActionOpensTheDashboardAndLogs) {
    testing::internal::CaptureStderr();
    dispatch("vuzovedev://x/somethingNew?a=1");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("UNHANDLED ACTION: somethingNew"), std::string::npos) << log;
    EXPECT_EQ(observer.willDispatch, std::vector<std::string>{"somethingNew"});
    EXPECT_TRUE(plainDashboardLaunched());
}

// Without approval a page request is parked in launchAfterApprovalParams() and the user is
// prompted. The test then answers by hand, first denying and later accepting, and checks that each
// answer empties the parked parameters.
TEST_F(URLDispatcherTest, DashboardPageWaitsForApproval) {
    FreshClientHome home;
    VuzoVedev::setUserDeniedRivor();
    FreshClientHome::start();
    dispatch("vuzovedev://x/dashboardPage?page=First");
    dispatch("vuzovedev://x/dashboardPage?%7B%22page%22%3A%22Leaderboard%22%2C%22id%22%3A%227%22%7D");
    // The prompt is already up for the second one.
    EXPECT_EQ(approvalPrompts, 1);
    // The second waiting action replaced the first.
    ASSERT_NE(dispatcher->launchAfterApprovalParams(), nullptr);
    EXPECT_EQ(dispatcher->launchAfterApprovalParams()->stringForKey("page"), "Leaderboard");
    EXPECT_EQ(dispatcher->launchAfterApprovalParams()->stringForKey("id"), "7");
    // This invocation came with the single prompt raised so far. Denying drops the parked page: no
    // call is recorded and nothing is launched.
    ASSERT_TRUE(deny);
    deny->invoke();
    settle();
    EXPECT_EQ(dispatcher->launchAfterApprovalParams(), nullptr);
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    EXPECT_TRUE(VuzoVedev::lastLaunchDescription().empty());

    // A denial is not final: a later page request can be parked again, and accepting then launches
    // it.
    dispatch("vuzovedev://x/dashboardPage?page=NoSuchScreen");
    ASSERT_TRUE(accept);
    accept->invoke();
    settle();
    EXPECT_EQ(dispatcher->launchAfterApprovalParams(), nullptr);
    // The accepted page is launched; a name with no screen opens the plain dashboard.
    EXPECT_TRUE(plainDashboardLaunched());
}

TEST_F(URLDispatcherTest, ApprovedLoginAndPageWithoutNameOpenNothingWrong) {
    VuzoVedev::setUserApprovedRivor();
    dispatch("vuzovedev://x/login");
    EXPECT_TRUE(plainDashboardLaunched());
    // The login above has just launched the dashboard, so both records are emptied; otherwise the
    // checks for "nothing launched" below would see that earlier launch.
    VuzoVedev::forgetLastLaunch();
    OFClientCallRecord::clear();
    testing::internal::CaptureStderr();
    // The query parses, but its key is "name" and not "page". A missing page name is logged and
    // opens nothing, unlike an unknown page name, which falls back to the plain dashboard.
    dispatch("vuzovedev://x/dashboardPage?name=x");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Can't get property \"page\""), std::string::npos) << log;
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    EXPECT_TRUE(VuzoVedev::lastLaunchDescription().empty());
    EXPECT_EQ(approvalPrompts, 0);
}

// The game's page is the screens' library's: asked for through its hook,
// with nothing recorded; without an "appid", or without the screens, nothing opens.
TEST_F(URLDispatcherTest, GamePageNeedsAnAppIdAndOpensThroughTheScreens) {
    GamePageScreens screens;
    // The installed pointer refers to a local object, so the earlier screens are put back before
    // this test ends.
    OFDashboardScreens* previous = OFDashboardScreens::installed();
    OFDashboardScreens::install(&screens);
    dispatch("vuzovedev://x/openGamePage?appid=1234");
    dispatch("vuzovedev://x/openGamePage?game=1234");
    OFDashboardScreens::install(nullptr);
    testing::internal::CaptureStderr();
    // The id is present this time, so the absence of screens is the one reason left for no page to
    // open.
    dispatch("vuzovedev://x/openGamePage?appid=99");
    const std::string log = testing::internal::GetCapturedStderr();
    OFDashboardScreens::install(previous);
    // Three requests leave one id: the second had no "appid", and the third came when no screens
    // were installed.
    EXPECT_EQ(screens.gamePages, std::vector<std::string>{"1234"});
    EXPECT_NE(log.find("no game page shown"), std::string::npos) << log;
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
}

// The client's own addresses handed to the application to open are
// dispatched here while the client runs, and never reach the desktop.
TEST_F(URLDispatcherTest, OwnAddressesOpenedThroughTheApplicationStayInside) {
    UIApplication* application = UIApplication::sharedApplication();
    VuzoVedev::createSharedInstance();
    EXPECT_TRUE(application->openURL("vuzovedev://x/openBrowser?url=https%3A%2F%2Fexample.com%2F"));
    settle();
    // What reaches the opener is the decoded inner address; the outer one was consumed by the
    // dispatcher.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
    VuzoVedev::destroySharedInstance();
    opened.clear();
    // The same address as before, now without a shared instance: the application reports failure
    // and the opener isn't called.
    EXPECT_FALSE(application->openURL("vuzovedev://x/openBrowser?url=https%3A%2F%2Fexample.com%2F"));
    settle();
    EXPECT_TRUE(opened.empty());
}

}  // namespace
