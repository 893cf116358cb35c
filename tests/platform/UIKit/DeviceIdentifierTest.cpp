// The device's own identifier: made once per home, the same at every launch.
#include <gtest/gtest.h>

#include <fstream>

#include "Foundation/NSPathUtilities.h"
#include "TestPaths.h"
#include "UIKit/UIDevice.h"

// Switches the home directory between two scratch directories and checks which identifier each one
// yields, then damages the first home's file and finally sets an override. The steps build on each
// other: `first` is the value the damaged file must not give back, and `replaced` is the value
// expected from then on.
TEST(UIDeviceIdentifier, MadeOncePerHomeAndKeptAcrossLaunches) {
    const std::string previous = NSHomeDirectory();
    ScratchDir a, b;
    NSSetHomeDirectory(a.path());
    const std::string first = UIDevice::currentDevice()->uniqueIdentifier();
    ASSERT_EQ(first.size(), 40u);
    // The search answers npos when no character lies outside the set, so an upper-case digit would
    // fail too.
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(UIDevice::currentDevice()->uniqueIdentifier(), first);
    NSSetHomeDirectory(b.path());
    const std::string second = UIDevice::currentDevice()->uniqueIdentifier();
    EXPECT_NE(second, first) << "another home is another device";
    NSSetHomeDirectory(a.path());
    EXPECT_EQ(UIDevice::currentDevice()->uniqueIdentifier(), first) << "read back from the home";

    // A damaged file is replaced by a new identifier.
    std::ofstream(a.file("Library/device-identifier")) << "not an identifier\n";
    const std::string replaced = UIDevice::currentDevice()->uniqueIdentifier();
    EXPECT_EQ(replaced.size(), 40u);
    // An identifier merely remembered from the earlier calls would still equal `first`.
    EXPECT_NE(replaced, first);
    EXPECT_EQ(UIDevice::currentDevice()->uniqueIdentifier(), replaced);

    UIDevice::setUniqueIdentifierOverride("0123456789012345678901234567890123456789");
    EXPECT_EQ(UIDevice::currentDevice()->uniqueIdentifier(), "0123456789012345678901234567890123456789");
    UIDevice::setUniqueIdentifierOverride("");
    EXPECT_EQ(UIDevice::currentDevice()->uniqueIdentifier(), replaced);
    NSSetHomeDirectory(previous);
}
