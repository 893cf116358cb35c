// The ticker's lines come from the server: the first request downloads page
// 1 of "tickers.xml" once, later ones cycle through the lines; offline or
// after a failed download nothing is shown and the next request tries again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFTabbedDashboardController.h"
#include "OFTickerProxy.h"
#include "OFTickerService.h"
#include "OFTickerView.h"
#include "SocialTestServer.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

class TickerConnectedHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
};

struct DownloadRecipient : OFTickerProxyRecipient {
    std::vector<std::string> got;
    void newTickerMessage(const std::string& m) override { got.push_back(m); }
};

// The ticker service signed in as a player of the loopback server.
class TickerDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // A started client whose bootstrap counts as done: online.
        FreshClientHome::start();
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_.options().consumerKey, server_.options().consumerSecret, server_.url());
        }));
        ASSERT_TRUE(provider_);
        provider_->setHost(&host_);
        server_.addUser({"1", "Ann", 10});
        const SocialTestServer::Token token = server_.issueAccessToken("1");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_.get());
        OFTickerService::initializeService();
        OFTickerProxy::instance()->reset();
        VuzoVedev::setSuccessfullyBootstrapped(true);
    }
    void TearDown() override {
        // A download still on its way must not arrive in the next test.
        spinUntil([] { return !OFTickerProxy::instance()->isFetching(); });
        OFTickerProxy::instance()->reset();
        VuzoVedev::setSuccessfullyBootstrapped(false);
        OFTickerService::shutdownService();
        provider_->shutdown();
        OFService::setProviderForActions(nullptr);
        provider_->setHost(nullptr);
    }

    template <class F>
    static bool spinUntil(F done, double seconds = 10.0) {
        const double end = NSClock::monotonic() + seconds;
        while (!done()) {
            if (NSClock::monotonic() > end) return false;
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    static void spinFor(double seconds) {
        const double end = NSClock::monotonic() + seconds;
        while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    int tickerRequests() const {
        int n = 0;
        for (const auto& r : server_.requestLog()) n += r.path == "/tickers.xml";
        return n;
    }

    NSAutoreleasePool pool_;
    FreshClientHome home_;
    SocialTestServer server_;
    TickerConnectedHost host_;
    Ref<OFProvider> provider_;
};

TEST_F(TickerDownload, TheFirstRequestDownloadsPageOneOnceThenTheLinesCycle) {
    // Markup in a line is text to show, not markup.
    installTickerRoutes(server_, {"Mira flew <b>12,480 m</b> & more", "New: the night cave", "3 friends play now"});
    DownloadRecipient r;
    OFTickerProxy::getNextMessage(&r);
    OFTickerProxy::getNextMessage(&r);  // asked again while the download runs: still one download
    ASSERT_TRUE(spinUntil([&] { return !r.got.empty(); }));
    spinFor(0.2);
    ASSERT_EQ(r.got, (std::vector<std::string>{"Mira flew <b>12,480 m</b> & more"}));
    const auto log = server_.requestLog();
    ASSERT_EQ(tickerRequests(), 1);
    for (const auto& req : log) {
        if (req.path != "/tickers.xml") continue;
        EXPECT_EQ(req.method, "GET");
        EXPECT_TRUE(req.verified) << req.refusal;
        EXPECT_EQ(req.param("page"), "1");
    }
    for (int i = 0; i < 3; ++i) OFTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.got, (std::vector<std::string>{"Mira flew <b>12,480 m</b> & more", "New: the night cave",
                                               "3 friends play now", "Mira flew <b>12,480 m</b> & more"}));
    EXPECT_EQ(tickerRequests(), 1);

    // On the strip the line is drawn as the characters it has.
    UITestDriver driver("iphone", 3);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    window->makeVisible();
    auto* ticker = NSMakeAutoreleased<OFTickerView>(
        [&](OFTickerView* t) { return t->initWithDelegate(nullptr, CGRectMake(0, 0, 480, 24)); });
    window->addSubview(ticker);
    ticker->setText(r.got[0]);
    EXPECT_EQ(ticker->label()->text(), "Mira flew <b>12,480 m</b> & more");
    window->setHidden(true);
}

TEST_F(TickerDownload, OfflineFailedAndEmptyDownloadsShowNothing) {
    DownloadRecipient r;
    // Offline: no request, the recipient waits.
    VuzoVedev::setSuccessfullyBootstrapped(false);
    OFTickerProxy::getNextMessage(&r);
    spinFor(0.2);
    EXPECT_EQ(tickerRequests(), 0);
    VuzoVedev::setSuccessfullyBootstrapped(true);

    // A failed download: nothing shown, the next request fetches again.
    SocialTestServer::Fault fault;
    fault.status = 500;
    server_.setFault("/tickers.xml", fault);
    OFTickerProxy::getNextMessage(&r);
    ASSERT_TRUE(spinUntil([&] { return tickerRequests() == 1 && !OFTickerProxy::instance()->isFetching(); }));
    EXPECT_TRUE(r.got.empty());
    EXPECT_FALSE(OFTickerProxy::instance()->hasMessages());

    // An empty page: still nothing, but the list is there and no more downloads follow.
    server_.clearFaults();
    installTickerRoutes(server_, {});
    OFTickerProxy::getNextMessage(&r);
    ASSERT_TRUE(spinUntil([&] { return OFTickerProxy::instance()->hasMessages(); }));
    OFTickerProxy::getNextMessage(&r);
    spinFor(0.2);
    EXPECT_TRUE(r.got.empty());
    EXPECT_EQ(tickerRequests(), 2);

    // A line queued by the client now goes out first.
    OFTickerProxy::queueNewMessage("You unlocked the night cave");
    OFTickerProxy::getNextMessage(&r);
    EXPECT_EQ(r.got, (std::vector<std::string>{"You unlocked the night cave"}));
}

TEST_F(TickerDownload, TheDashboardsStripShowsTheFirstDownloadedLine) {
    installTickerRoutes(server_, {"Welcome back to the cave", "Mira is playing"});
    UITestDriver driver("iphone", 3);
    // Signed requests carry the wall clock's time, which the server checks.
    driver.wallClock().set(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    VuzoVedev::setDashboardOrientation(3);
    auto* window = NSMakeAutoreleased<UIWindow>(
        [](UIWindow* w) { return w->initWithFrame(VuzoVedev::getDashboardBounds()); });
    window->makeVisible();
    Ref<OFTabbedDashboardController> dash = NSCreate<OFTabbedDashboardController>();
    window->addSubview(dash->view());
    OFTabbedDashboardController::setOnlineMode(dash.get());
    // The screens' clock is the driver's: frames pass while the reply travels in real time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dash->tickerView()->text().empty() && std::chrono::steady_clock::now() < end) {
        driver.advance(UITestDriver::kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(dash->tickerView()->text(), "Welcome back to the cave");
    EXPECT_EQ(tickerRequests(), 1);
    dash->view()->removeFromSuperview();
    window->setHidden(true);
}

}  // namespace
