// The location stand-in: no fix of its own, a set fix reported to updating managers.
#include <gtest/gtest.h>

#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSClock.h"

namespace {
struct Recorder : CLLocationManagerDelegate {
    void locationManagerDidUpdateToLocation(CLLocationManager*, CLLocation* now, CLLocation* old) override {
        fixes.push_back(now->coordinate().latitude);
        hadOld.push_back(old != nullptr);
    }
    std::vector<double> fixes;
    std::vector<bool> hadOld;
};
}  // namespace

TEST(CLLocationManager, ReportsOnlyAFixThatWasSetAndOnlyWhileUpdating) {
    NSManualClock clock(1700000000.0);
    Recorder r;
    Ref<CLLocationManager> m = Ref<CLLocationManager>::adopt(new CLLocationManager());
    m->setDelegate(&r);
    m->startUpdatingLocation();
    EXPECT_EQ(m->location(), nullptr) << "no position of its own";
    EXPECT_EQ(CLLocationManager::updatingCount(), 1u);

    CLLocationManager::setSimulatedFix(48.85, 2.35);
    CLLocationManager::setSimulatedFix(40.0, -3.7);
    EXPECT_EQ(r.fixes, (std::vector<double>{48.85, 40.0}));
    EXPECT_EQ(r.hadOld, (std::vector<bool>{false, true}));
    ASSERT_NE(m->location(), nullptr);
    EXPECT_EQ(m->location()->timestamp(), 1700000000.0);
    EXPECT_EQ(m->location()->description(), "<+40.00000000, -3.70000000>");

    m->stopUpdatingLocation();
    CLLocationManager::setSimulatedFix(1, 1);
    EXPECT_EQ(r.fixes.size(), 2u) << "a stopped manager hears nothing";
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);

    // A manager that starts while a fix is set reports it at once; one that
    // goes away stops updating.
    {
        Recorder r2;
        Ref<CLLocationManager> other = Ref<CLLocationManager>::adopt(new CLLocationManager());
        other->setDelegate(&r2);
        other->startUpdatingLocation();
        EXPECT_EQ(r2.fixes, (std::vector<double>{1}));
        other->setDelegate(nullptr);
    }
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);
    CLLocationManager::clearSimulatedFix();
    EXPECT_FALSE(CLLocationManager::hasSimulatedFix());
}
