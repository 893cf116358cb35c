// The device record and its parental controls as the device session reads
// and writes them. Here rather than beside the core's tests, whose JSON coder
// tests register a class of their own under "parental_control".
#include <gtest/gtest.h>

#include <regex>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "OFDevice.h"
#include "OFJsonCoder.h"
#include "OFParentalControls.h"

namespace {
// Registers the device class before decoding, so each test row can call this on its own.
// Registration therefore has to bear being repeated within one process.
OFDevice* decodeDevice(const std::string& json) {
    OFDevice::registerForJsonCoding();
    return NSCast<OFDevice>(OFJsonCoder::decodeJson(json));
}
}  // namespace

TEST(DeviceRecord, DecodesWithOrWithoutParentalControls) {
    NSAutoreleasePool pool;
    struct Case {
        const char* json;
        std::size_t users;
        int controls;  // -1 none, else enabled
    };
    // The second and third rows put the two keys in opposite orders, so decoding may not depend on
    // order. In the third, users [3] gives a count of 1 and enabled false gives 0, meaning
    // controls that exist but are off, unlike -1, where there is no object.
    const Case cases[] = {
        {R"({"device": {"users": [1, 2]}})", 2, -1},
        {R"({"device": {"parental_control": {"enabled": true}, "users": []}})", 0, 1},
        {R"({"device": {"users": [3], "parental_control": {"enabled": false}}})", 1, 0},
        // A key it does not know is left out.
        {R"({"device": {"colour": "red", "users": [4]}})", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        OFDevice* device = decodeDevice(c.json);
        ASSERT_NE(device, nullptr);
        // An empty list must still decode to an array: the second row expects a count of 0, not
        // null.
        ASSERT_NE(device->users(), nullptr);
        EXPECT_EQ(device->users()->count(), c.users);
        if (c.controls < 0) {
            EXPECT_EQ(device->parentalControls(), nullptr);
        } else {
            ASSERT_NE(device->parentalControls(), nullptr);
            EXPECT_EQ(device->parentalControls()->enabled(), c.controls == 1);
        }
    }
}

TEST(DeviceRecord, EncodesParentalControlsThenUsers) {
    NSAutoreleasePool pool;
    // Repeated here because this test may run alone, without the decoding test before it.
    OFDevice::registerForJsonCoding();
    OFDevice* device = NSCreate<OFDevice>();
    OFParentalControls* controls = NSCreate<OFParentalControls>();
    controls->setEnabled(true);
    device->setParentalControls(controls);
    NSMutableArray* users = NSMutableArray::array();
    users->addObject(NSString::stringWithString("7"));
    device->setUsers(users);
    const std::string json = OFJsonCoder::encodeObject(device);
    const std::size_t controlsAt = json.find("\"parental_control\"");
    const std::size_t usersAt = json.find("\"users\"");
    // Both finds must succeed before the order is compared. npos is the largest size_t, so a
    // missing "users" would otherwise pass the less-than check below.
    ASSERT_NE(controlsAt, std::string::npos) << json;
    ASSERT_NE(usersAt, std::string::npos) << json;
    EXPECT_LT(controlsAt, usersAt) << json;
    // The pattern has no space after the colon, so this also holds the encoder to compact output.
    EXPECT_NE(json.find("\"enabled\":true"), std::string::npos) << json;

    // Without controls both keys are still written.
    OFDevice* bare = NSCreate<OFDevice>();
    bare->setUsers(NSMutableArray::array());
    const std::string bareJson = OFJsonCoder::encodeObject(bare);
    EXPECT_NE(bareJson.find("\"parental_control\""), std::string::npos) << bareJson;
    EXPECT_NE(bareJson.find("\"users\""), std::string::npos) << bareJson;
}

TEST(DeviceRecord, Descriptions) {
    NSAutoreleasePool pool;
    OFParentalControls* controls = NSCreate<OFParentalControls>();
    // regex_match has to cover the whole text, so anything extra fails. The address differs per
    // run, hence the hex pattern. NO is expected before any setter call, which fixes the default
    // as off.
    EXPECT_TRUE(std::regex_match(controls->description(), std::regex("<OFParentalControls: 0x[0-9a-f]+, enabled: NO>")))
        << controls->description();
    controls->setEnabled(true);
    EXPECT_TRUE(std::regex_match(controls->description(), std::regex("<OFParentalControls: 0x[0-9a-f]+, enabled: YES>")))
        << controls->description();
    OFDevice* device = NSCreate<OFDevice>();
    device->setParentalControls(controls);
    device->setUsers(NSMutableArray::array());
    // The users part accepts any text without a comma, leaving the array's own wording open. Of
    // the two closing brackets, the first ends the nested controls and the second the device.
    EXPECT_TRUE(std::regex_match(
        device->description(),
        std::regex("<OFDevice: 0x[0-9a-f]+, Users: [^,]*, Parental Controls: <OFParentalControls: 0x[0-9a-f]+, enabled: YES>>")))
        << device->description();
}
