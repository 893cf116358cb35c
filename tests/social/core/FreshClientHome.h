/*
 * Gives one test a client that starts from a known state and puts the process back afterwards.
 * Constructor and destructor run the same steps in the same order: shut the client down, reset the
 * defaults, switch the home, drop the settings instance, then clear the process-wide values.
 * Construction does not start the client; a test calls start() when its own preparation is done,
 * often with a dictionary made by settings().
 */
#pragma once
// A home folder of its own for one test of the client: empty user defaults
// and Documents, the client's process-wide timing and identifiers forgotten,
// the client shut down at the end and the program's home restored.
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "OFABTesting.h"
#include "OFEventLog.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFVersionUtilities.h"
#include "TestPaths.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

class FreshClientHome {
public:
    FreshClientHome() : previous_(NSHomeDirectory()) {
        VuzoVedev::shutdown();
        NSUserDefaults::resetStandardUserDefaults();
        // previous_ has already been filled in the initializer list, so the old home is read
        // before this call changes it.
        NSSetHomeDirectory(dir_.path());
        OFSettings::deleteInstance();
        forget();
    }
    ~FreshClientHome() {
        VuzoVedev::shutdown();
        NSUserDefaults::resetStandardUserDefaults();
        // The body runs before dir_ is destroyed, so the home no longer points at the scratch
        // folder when that member goes.
        NSSetHomeDirectory(previous_);
        OFSettings::deleteInstance();
        forget();
        OFLogging::setLoggingLevel(0);
        OFLogging::setShowDeveloperWarnings(false);
        OFResetSystemVersionTests();
    }
    FreshClientHome(const FreshClientHome&) = delete;
    FreshClientHome& operator=(const FreshClientHome&) = delete;

    const std::string& path() const { return dir_.path(); }

    // The game's own settings, with a development mode that logs everything.
    static NSDictionary* settings(std::initializer_list<std::pair<std::string, NSObject*>> extra = {}) {
        std::vector<std::pair<std::string, NSObject*>> entries = {
            {"DashboardOrientation", NSNumber::numberWithInt(3)},
            {"VuzoVedevSettingNotificationPosition", NSNumber::numberWithUnsignedInt(0)},
            {"VuzoVedevSettingGameCenterEnabled", NSNumber::numberWithBool(true)},
            {"VuzoVedevSettingDevelopmentMode", NSNumber::numberWithInt(2)},
        };
        // An extra entry overwrites the default of the same name, and a new name is appended. A
        // null value passes through here and is skipped below, so {"DashboardOrientation",
        // nullptr} removes that key.
        for (const auto& e : extra) {
            bool replaced = false;
            for (auto& have : entries)
                if (have.first == e.first) {
                    have.second = e.second;
                    replaced = true;
                }
            if (!replaced) entries.push_back(e);
        }
        NSMutableDictionary* out = NSMutableDictionary::dictionary();
        for (const auto& e : entries)
            if (e.second) out->setObject(e.second, e.first);
        return out;
    }

    static void start(NSDictionary* s = settings(), const std::string& key = "k3yK3yk3yK3yk3yK3yk3yK",
                      const std::string& secret = "s3cr3tS3cr3ts3cr3tS3cr3ts3cr3tS3cr3ts3cr3") {
        VuzoVedev::initializeWithProductKey(key, secret, "Bird Game", s, nullptr);
    }

private:
    static void forget() {
        VuzoVedev::resetUserStatsTiming();
        VuzoVedev::resetGameSpecificDeviceIdentifier();
        OFABTesting::reset();
        UIDevice::setUniqueIdentifierOverride("");
        OFEventLog::resetClientLog();
    }

    std::string previous_;
    ScratchDir dir_;
};
