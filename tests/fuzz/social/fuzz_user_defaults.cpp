// The client's user options read from an untrusted defaults file: the stored
// local user and game (keyed archives), counts, flags, dates and statistics.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "../FuzzScratch.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSUserDefaults.h"
#include "OFGameProfilePageInfo.h"
#include "OFUser.h"
#include "VuzoVedev.h"

// Writes the input as the preferences file of a scratch home folder, initialises the options and
// settings on top of it and calls the getters. Most results are thrown away, since reading them
// without a crash is the test; the profile info, the four counts and the announcement date must
// also hold up. The standard defaults are shared by the process, so they are reset before the file
// is replaced and again at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    // Runs for the first input alone; later inputs reuse the folder and replace the file in it.
    static const bool home = [] {
        NSSetHomeDirectory(fuzzScratchDir("fuzz_user_defaults"));
        return true;
    }();
    (void)home;
    NSUserDefaults::resetStandardUserDefaults();
    const std::string folder = NSLibraryDirectory() + "/Preferences";
    std::filesystem::create_directories(folder);
    if (!NSWriteFile(folder + "/BirdGame.plist", data, size)) __builtin_trap();

    VuzoVedev::initializeUserOptions();
    VuzoVedev::initializeSettings();
    // Null is accepted, as the file may hold no usable user.
    if (OFUser* user = VuzoVedev::storedLocalUser()) (void)user->name().size();
    if (OFGameProfilePageInfo* info = VuzoVedev::storedLocalGameProfileInfo()) (void)info->hasAchievements();
    // Unlike the stored info above, this one must exist whatever the file holds.
    if (!VuzoVedev::localGameProfileInfo()) __builtin_trap();
    (void)VuzoVedev::lastLoggedInUserId();
    (void)VuzoVedev::hasUserApprovedRivor();
    (void)VuzoVedev::hasUserSetRivorAccess();
    (void)VuzoVedev::shouldAutomaticallyPromptLogin();
    (void)VuzoVedev::clientApplicationId();
    (void)VuzoVedev::initialDashboardScreen();
    (void)VuzoVedev::suggestionsForumId();
    (void)VuzoVedev::lastLoggedInUserHasSetName();
    (void)VuzoVedev::loggedInUserIsNewUser();
    (void)VuzoVedev::userDistanceUnit();
    (void)VuzoVedev::getPollingFrequencyDefault();
    (void)VuzoVedev::getPollingFrequencyInChat();
    // A stored count of -5 must not come through as a negative number.
    if (VuzoVedev::unviewedChallengesCount() < 0 || VuzoVedev::pendingFriendsCount() < 0 ||
        VuzoVedev::unreadInboxTotal() < 0 || VuzoVedev::unreadAccouncementCount() < 0)
        __builtin_trap();
    (void)VuzoVedev::nowPlayingBadge();
    (void)VuzoVedev::myRivorBadge();
    if (!VuzoVedev::lastAnnouncementDateForLocalUser()) __builtin_trap();
    (void)VuzoVedev::numberOfGameSessions();
    (void)VuzoVedev::totalDashboardDuration();
    NSUserDefaults::resetStandardUserDefaults();
    return 0;
}
