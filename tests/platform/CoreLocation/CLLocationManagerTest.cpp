// The location stand-in: the configured position or a refusal, reported on a
// later turn of the main run loop to updating managers only.
#include <gtest/gtest.h>

#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRunLoop.h"

namespace {
struct Recorder : CLLocationManagerDelegate {
    void locationManagerDidUpdateToLocation(CLLocationManager*, CLLocation* now, CLLocation* old) override {
        fixes.push_back(now->coordinate().latitude);
        // Records whether a previous location came along: false for a manager's first fix, true
        // for the one after it.
        hadOld.push_back(old != nullptr);
    }
    void locationManagerDidFailWithError(CLLocationManager*, NSError* error) override {
        errors.push_back(error->domain() + " " + std::to_string(error->code()));
    }
    std::vector<double> fixes;
    std::vector<bool> hadOld;
    std::vector<std::string> errors;
};

// Runs what the main run loop has queued, without waiting.
void turn() {
    // A timeout of 0 means no waiting. The loop goes on while runOnce reports work done, so work
    // queued by a callback is run as well.
    while (NSRunLoop::mainRunLoop()->runOnce(0)) {
    }
}

Ref<CLLocationManager> manager(Recorder* r) {
    Ref<CLLocationManager> m = Ref<CLLocationManager>::adopt(new CLLocationManager());
    // The recorder sits on the test's stack. Tests declare it before the manager, so the manager
    // is destroyed first and cannot be left with a dangling delegate.
    m->setDelegate(r);
    return m;
}

class CLLocationManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Deliveries still queued are run off here, since the main run loop and the simulated
        // position are shared by the whole process and would otherwise reach the next test.
        turn();
        CLLocationManager::clearSimulatedFix();
    }
};

TEST_F(CLLocationManagerTest, TheFixArrivesOnTheNextTurnNeverInsideStart) {
    // The manual clock pins the time, which lets the timestamp of the fix be compared exactly
    // below.
    NSManualClock clock(1700000000.0);
    CLLocationManager::setSimulatedFix(48.85, 2.35);
    Recorder r;
    Ref<CLLocationManager> m = manager(&r);
    m->setDesiredAccuracy(kCLLocationAccuracyBest);
    m->startUpdatingLocation();
    EXPECT_TRUE(r.fixes.empty()) << "not inside startUpdatingLocation";
    EXPECT_EQ(m->location(), nullptr);
    // The manager counts as updating as soon as it is started, before a fix has arrived.
    EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(r.fixes, (std::vector<double>{48.85}));
    ASSERT_NE(m->location(), nullptr);
    EXPECT_EQ(m->location()->timestamp(), 1700000000.0);
    EXPECT_EQ(m->desiredAccuracy(), kCLLocationAccuracyBest);

    // A new position reaches an updating manager on the next turn too.
    CLLocationManager::setSimulatedFix(40.0, -3.7);
    // Setting a position does not call the delegate directly either; the second fix appears only
    // after turn().
    EXPECT_EQ(r.fixes.size(), 1u);
    turn();
    EXPECT_EQ(r.fixes, (std::vector<double>{48.85, 40.0}));
    EXPECT_EQ(r.hadOld, (std::vector<bool>{false, true}));
    EXPECT_EQ(m->location()->description(), "<+40.00000000, -3.70000000>");
    EXPECT_TRUE(r.errors.empty());
}

TEST_F(CLLocationManagerTest, AStoppedManagerHearsNothingEvenWhatWasOnItsWay) {
    CLLocationManager::setSimulatedFix(1, 1);
    Recorder r;
    Ref<CLLocationManager> m = manager(&r);
    // Starting queues a delivery and stopping comes before the loop has run, so the first position
    // is dropped on its way. The second is set while nothing is updating.
    m->startUpdatingLocation();
    m->stopUpdatingLocation();
    CLLocationManager::setSimulatedFix(2, 2);
    turn();
    EXPECT_TRUE(r.fixes.empty());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);

    // One that goes away stops updating, and its queued fix finds no delegate.
    {
        Recorder r2;
        Ref<CLLocationManager> other = manager(&r2);
        other->startUpdatingLocation();
        EXPECT_EQ(CLLocationManager::updatingCount(), 1u);
        // The delegate is cleared while the fix is still queued. The manager and the recorder then
        // leave scope, so the turn() below runs that delivery with both gone.
        other->setDelegate(nullptr);
    }
    turn();
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
}

TEST_F(CLLocationManagerTest, WithoutAPositionTheUseIsDenied) {
    CLLocationManager::clearSimulatedFix();
    EXPECT_FALSE(CLLocationManager::hasSimulatedFix());
    Recorder r;
    Ref<CLLocationManager> m = manager(&r);
    m->startUpdatingLocation();
    EXPECT_TRUE(r.errors.empty()) << "not inside startUpdatingLocation";
    turn();
    // Having no position is reported as a refusal, again on a later turn, and location() stays
    // null.
    EXPECT_EQ(r.errors, (std::vector<std::string>{"kCLErrorDomain 1"}));
    EXPECT_TRUE(r.fixes.empty());
    EXPECT_EQ(m->location(), nullptr);
}

TEST_F(CLLocationManagerTest, AConfiguredPositionIsLatitudeCommaLongitude) {
    struct Case {
        const char* text;
        bool taken;
        double latitude, longitude;
    };
    // The limits themselves are accepted (90,180) while 90.5 and -180.1 are just outside. Blanks
    // around the numbers are allowed, a third number is not, and nan is refused although number
    // parsers commonly read it. Refused rows carry 0, 0 as filler that is never compared.
    const Case cases[] = {
        {"51.5,-0.12", true, 51.5, -0.12},    {" -33.9 , 151.2 ", true, -33.9, 151.2},
        {"90,180", true, 90, 180},            {"90.5,0", false, 0, 0},
        {"0,-180.1", false, 0, 0},            {"51.5", false, 0, 0},
        {"51.5,-0.12,3", false, 0, 0},        {"north,west", false, 0, 0},
        {"nan,0", false, 0, 0},               {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a refused text would still find the position of the previous case and
        // hasSimulatedFix() would be true.
        CLLocationManager::clearSimulatedFix();
        EXPECT_EQ(CLLocationManager::setConfiguredPosition(c.text), c.taken);
        EXPECT_EQ(CLLocationManager::hasSimulatedFix(), c.taken);
        if (!c.taken) continue;
        Recorder r;
        Ref<CLLocationManager> m = manager(&r);
        m->startUpdatingLocation();
        turn();
        ASSERT_NE(m->location(), nullptr);
        EXPECT_DOUBLE_EQ(m->location()->coordinate().latitude, c.latitude);
        EXPECT_DOUBLE_EQ(m->location()->coordinate().longitude, c.longitude);
    }
}

}  // namespace
