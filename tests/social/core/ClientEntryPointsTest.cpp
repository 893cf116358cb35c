// The client's entry points as far as they exist before the client core:
// the start-up's log level and warnings, and the record of every call.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "OFAchievementService.h"
#include "OFClientCallRecord.h"
#include "OFDelegatesContainer.h"
#include "OFLogging.h"
#include "UIKit/UIAlertView.h"
#include "VuzoVedev.h"

TEST(ClientEntryPoints, DevelopmentModeSetsTheLogLevelAndAMissingOneWarnsOnce) {
    NSAutoreleasePool pool;
    struct Case {
        NSObject* mode;
        int level;
        bool warnings;
    };
    // Modes 1 and 2 turn the developer warnings on, with levels 60 and 100. Mode 0 and the
    // unlisted 7 end alike, at level 0 with warnings off.
    const Case cases[] = {{NSNumber::numberWithInt(1), 60, true},
                          {NSNumber::numberWithInt(2), 100, true},
                          {NSNumber::numberWithInt(0), 0, false},
                          {NSNumber::numberWithInt(7), 0, false}};
    for (const Case& c : cases) {
        VuzoVedev::initializeWithProductKey("key", "secret", "Game",
                                            NSDictionary::dictionaryWithObject(c.mode, "VuzoVedevSettingDevelopmentMode"),
                                            nullptr);
        EXPECT_EQ(OFLogging::loggingLevel(), c.level);
        EXPECT_EQ(OFLogging::Instance()->showDeveloperWarnings(), c.warnings);
    }
    // Without the setting, the level and the warnings come out as for mode 0, but an alert is
    // raised as well.
    VuzoVedev::initializeWithProductKey("key", "secret", "Game", NSDictionary::dictionary(), nullptr);
    EXPECT_EQ(OFLogging::loggingLevel(), 0);
    EXPECT_FALSE(OFLogging::Instance()->showDeveloperWarnings());
    // Turns the loop without waiting until runOnce returns false. The limit of ten keeps a loop
    // that goes on finding work from hanging the test.
    for (int i = 0; i < 10 && NSRunLoop::mainRunLoop()->runOnce(0); ++i) {
    }
    const auto alerts = UIAlertView::visibleAlerts();
    // Exactly one alert: the four starts above, which did give a mode, must not have added any.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(),
              "You must specify a value for \"VuzoVedevSettingDevelopmentMode\" in your settings passed to "
              "[VuzoVedev initializeWithProductKey].");
    // Takes the alert down so that later tests do not find it among the visible ones.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(VuzoVedev::isInitialized());

    // Drops whatever start-up recorded, so that indexes 0 and 1 below are the two calls made here.
    OFClientCallRecord::clear();
    OFAchievementService::updateAchievement("a1", 42.5, false);
    VuzoVedev::launchDashboardWithHighscorePage("lb");
    ASSERT_EQ(OFClientCallRecord::calls().size(), 2u);
    // Arguments are recorded as text: 42.5 becomes "42.5" and false becomes "NO".
    EXPECT_EQ(OFClientCallRecord::calls()[0].arguments, (std::vector<std::string>{"a1", "42.5", "NO"}));
    EXPECT_EQ(OFClientCallRecord::calls()[1].selector, "launchDashboardWithHighscorePage:");
    OFClientCallRecord::clear();
    OFLogging::setLoggingLevel(0);
}
