// The one look for the player's position: the first fix on a configured
// position, its upload (once, retried offline ten times in the process), and
// what a refusal of location use or of the upload turns off. Timers run on a
// manual clock; only the server's answer is waited for.
#include <chrono>

#include "CoreLocation/CLLocationManager.h"
#include "OFLocation.h"
#include "OFUserService.h"
#include "ServiceFixture.h"
#include "UIKit/UIAlertView.h"

namespace {

const char* const kPath = "/users/@me/set_location.xml";

class Location : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        FreshClientHome::start();
        OFService::setProviderForActions(provider_);
        OFUserService::initializeService();
        VuzoVedev::setSuccessfullyBootstrapped(true);
        VuzoVedev::setUserDistanceUnit(0);
        OFLocation::resetOfflineRetries();
        CLLocationManager::setSimulatedFix(51.5, -0.12);
    }
    void TearDown() override {
        // An alert a failing test raised is not left to the next test.
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        VuzoVedev::setUserLocation(nullptr);
        CLLocationManager::clearSimulatedFix();
        CLLocationManager::setSimulatedFixDelay(0);
        turn();
        OFLocation::resetOfflineRetries();
        OFUserService::shutdownService();
        // The client's own threads (the web-UI cache's) read the settings the
        // fixture deletes: stop the client first.
        VuzoVedev::shutdown();
        ServiceFixture::TearDown();
    }

    // Runs what the main loop has ready now, on the manual clock's time.
    static void turn() {
        while (NSRunLoop::mainRunLoop()->runOnce(0)) {
        }
    }
    void advance(double seconds) {
        clock_.advance(seconds);
        turn();
    }
    // The server answers on its own thread: wait for it in real time.
    template <class F>
    static bool settle(F done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    std::size_t uploads() const { return server_.requestsTo(kPath).size(); }
    // Nothing more reaches the server: a short real wait after the client sent what it would.
    void expectNoMoreUploadsThan(std::size_t n) {
        settle([] { return false; }, 0.3);
        EXPECT_EQ(uploads(), n);
    }

    // Held here only, so that letting it go ends it.
    static Ref<OFLocation> look() {
        return Ref<OFLocation>::adopt(NSMake<OFLocation>([](OFLocation* l) { return l->init(); }));
    }

    NSManualMonotonicClock clock_;
};

TEST_F(Location, TheFirstFixSetsUnitTwoAndIsSentOnce) {
    Ref<OFLocation> location = look();
    EXPECT_TRUE(location->isLocationUpdating());
    EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
    EXPECT_EQ(location->userLocation(), nullptr) << "the fix comes on a later turn";

    turn();
    ASSERT_NE(location->userLocation(), nullptr);
    EXPECT_EQ(location->getUserLocation(), location->userLocation());
    EXPECT_DOUBLE_EQ(location->userLocation()->coordinate().latitude, 51.5);
    EXPECT_FALSE(location->isLocationUpdating());
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 2);
    EXPECT_TRUE(location->userAllowed());
    ASSERT_TRUE(settle([&] { return uploads() == 1; }));
    const SocialTestServer::LoggedRequest sent = server_.requestsTo(kPath)[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.param("lat"), "51.500000");
    EXPECT_EQ(sent.param("lng"), "-0.120000");
    EXPECT_EQ(sent.param("allowed"), "1");

    // A second fix is never received, and nothing is sent again.
    CLLocationManager::setSimulatedFix(10, 20);
    advance(OFLocation::kGiveUpSeconds + 30);
    EXPECT_DOUBLE_EQ(location->userLocation()->coordinate().latitude, 51.5);
    expectNoMoreUploadsThan(1);
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 2);
}

TEST_F(Location, ALaterLookWithSharingOnUploadsWithoutTheAllowedFlag) {
    // Unit 2 already: the fix was obtained on an earlier launch.
    VuzoVedev::setUserDistanceUnit(2);
    Ref<OFLocation> location = look();
    turn();
    ASSERT_TRUE(settle([&] { return uploads() == 1; }));
    EXPECT_FALSE(location->userAllowed());
    EXPECT_FALSE(server_.requestsTo(kPath)[0].hasParam("allowed"));
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 2);
}

TEST_F(Location, OfflineTheFixIsRetriedEveryTenSecondsTenTimesInTheProcess) {
    VuzoVedev::setSuccessfullyBootstrapped(false);
    Ref<OFLocation> location = look();
    turn();  // the fix, then the first try: offline
    ASSERT_NE(location->userLocation(), nullptr);
    EXPECT_EQ(OFLocation::offlineRetriesLeft(), 9);
    for (int retry = 1; retry <= OFLocation::kOfflineRetries; ++retry) {
        SCOPED_TRACE(retry);
        advance(OFLocation::kOfflineRetrySeconds - 0.5);
        EXPECT_EQ(OFLocation::offlineRetriesLeft(), 10 - retry) << "not before 10 s";
        advance(0.5);
        EXPECT_EQ(OFLocation::offlineRetriesLeft(), std::max(0, 9 - retry));
    }
    // The tenth retry found the client offline too: there is no eleventh,
    // even once the client is online.
    VuzoVedev::setSuccessfullyBootstrapped(true);
    advance(10 * OFLocation::kOfflineRetrySeconds);
    expectNoMoreUploadsThan(0);

    // The count is the process's: another look gets no retry either.
    VuzoVedev::setSuccessfullyBootstrapped(false);
    Ref<OFLocation> again = look();
    turn();
    VuzoVedev::setSuccessfullyBootstrapped(true);
    advance(OFLocation::kOfflineRetrySeconds * 2);
    expectNoMoreUploadsThan(0);
}

TEST_F(Location, ARetryMadeOnlineSendsTheFixOnce) {
    VuzoVedev::setSuccessfullyBootstrapped(false);
    Ref<OFLocation> location = look();
    turn();
    advance(OFLocation::kOfflineRetrySeconds);  // the first retry: still offline
    VuzoVedev::setSuccessfullyBootstrapped(true);
    advance(OFLocation::kOfflineRetrySeconds - 0.5);
    expectNoMoreUploadsThan(0);
    advance(0.5);
    ASSERT_TRUE(settle([&] { return uploads() == 1; }));
    EXPECT_EQ(OFLocation::offlineRetriesLeft(), 8);
    advance(OFLocation::kOfflineRetrySeconds * 3);
    expectNoMoreUploadsThan(1);
}

TEST_F(Location, ADeniedPositionTurnsSharingOff) {
    CLLocationManager::clearSimulatedFix();
    Ref<OFLocation> location = look();
    turn();
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 1);
    EXPECT_FALSE(location->isLocationUpdating());
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    EXPECT_EQ(location->userLocation(), nullptr);
    // Unit 1: the client starts no other look.
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::startLocationManagerIfAllowed();
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    expectNoMoreUploadsThan(0);
}

TEST_F(Location, ARefusedUploadTurnsSharingOffAndForgetsThePosition) {
    SocialTestServer::Fault refused;
    refused.status = 422;
    server_.setFault(kPath, refused);
    VuzoVedev::setUserApprovedRivor();
    VuzoVedev::startLocationManagerIfAllowed();
    turn();
    ASSERT_NE(VuzoVedev::getUserLocation(), nullptr);
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 2);
    ASSERT_TRUE(settle([&] { return VuzoVedev::userDistanceUnit() == 1; }));
    EXPECT_EQ(VuzoVedev::getUserLocation(), nullptr);
    EXPECT_EQ(uploads(), 1u);
    // A background upload: its refusal puts no error over the game (the
    // start-up's own notice to the developer may be up; it is no error).
    turn();
    for (UIAlertView* a : UIAlertView::visibleAlerts()) EXPECT_NE(a->title(), "Error") << a->message();
}

TEST_F(Location, NoFixWithinSixtySecondsStopsAndSendsNothing) {
    CLLocationManager::setSimulatedFixDelay(OFLocation::kGiveUpSeconds + 30);
    Ref<OFLocation> location = look();
    advance(OFLocation::kGiveUpSeconds - 0.5);
    EXPECT_TRUE(location->isLocationUpdating());
    EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
    advance(0.5);
    EXPECT_FALSE(location->isLocationUpdating());
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    advance(60);  // the fix would have come by now
    EXPECT_EQ(location->userLocation(), nullptr);
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 0);
    expectNoMoreUploadsThan(0);
}

TEST_F(Location, ALookLetGoStopsAtOnce) {
    {
        Ref<OFLocation> location = look();
        EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
    }
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    advance(OFLocation::kGiveUpSeconds + 1);
    expectNoMoreUploadsThan(0);
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 0);
}

}  // namespace
