// The upgrade-required reply's message comes from the network: only "%@"
// becomes the game's name, no other '%' is read as a format.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "FreshClientHome.h"
#include "VuzoVedev.h"

namespace {
// The length comes from the string itself, so a reply of no characters is still passed as data of
// zero bytes. A null NSData is a separate input, checked at the end of the test.
NSData* upgradeReplyData(const std::string& text) { return NSData::dataWithBytes(text.data(), text.size()); }
}  // namespace

TEST(UpgradeRequiredMessage, ReplacesOnlyTheNamePlaceholder) {
    FreshClientHome home;
    FreshClientHome::start();
    NSAutoreleasePool pool;
    struct Case {
        const char* reply;
        const char* expected;
    };
    // In "%%@" the first '%' stays and the "%@" after it is replaced, giving "%Bird Game"; a
    // printf-style reader would have merged the two. Replies without an error_message element
    // yield no text.
    const Case cases[] = {
        {"<error><error_message>Please update %@ (%s %n)</error_message></error>", "Please update Bird Game (%s %n)"},
        {"<error><error_message>%@%@ %%@ 100%</error_message></error>", "Bird GameBird Game %Bird Game 100%"},
        {"<error_message>%x%p%@</error_message>", "%x%pBird Game"},
        {"<error><other>x</other></error>", ""},
        {"not xml at all", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VuzoVedev::upgradeRequiredMessage(upgradeReplyData(c.reply)), c.expected) << c.reply;
    EXPECT_EQ(VuzoVedev::upgradeRequiredMessage(nullptr), "");
}
