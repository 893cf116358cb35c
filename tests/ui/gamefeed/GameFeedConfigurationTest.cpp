// The feed's configuration file: variants kept by the client's version and
// by the layouts the resource bundle has, and files that are not what they
// should be.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "OFGameFeedConfiguration.h"
#include "OFJsonCoder.h"
#include "VuzoVedev.h"

namespace {

// Runs literal JSON through the configuration class and checks which variants survive its filter.
// Each test parses a text against these three layout names and a client version, then compares the
// survivors, flattened to a string, with the expected one. The parsed objects are autoreleased, so
// a test opens its pool before parsing.
const std::set<std::string> kNibs = {"OFGBIA", "OFGBIALandscape", "OFGBIB"};

OFGameFeedConfiguration* parse(const std::string& json, const std::string& version = VuzoVedev::releaseVersionString()) {
    return NSMakeAutoreleased<OFGameFeedConfiguration>(
        [&](auto* c) { return c->initWithJson(OFJsonCoder::decodeJson(json), kNibs, version); });
}

// The variants kept for type "t", each as its "id" and its nibs joined.
std::string kept(OFGameFeedConfiguration* c, const char* type = "t") {
    // A missing type gives "-", which stays distinct from the empty string that an array without
    // variants would give.
    const NSArray* variants = c->configuration()->arrayForKey(type);
    if (!variants) return "-";
    std::string out;
    for (NSObject* v : *variants) {
        auto* d = NSCast<NSDictionary>(v);
        // Each nib ends in a comma and each variant in a space, so one variant reads "a:OFGBIA, "
        // with the trailing space.
        out += d->stringForKey("id") + ":";
        for (NSObject* n : *d->arrayForKey("nib")) out += NSCast<NSString>(n)->string() + ",";
        out += " ";
    }
    return out;
}

TEST(GameFeedConfiguration, KeepsTheNewestVersionTheClientSatisfies) {
    NSAutoreleasePool pool;
    // The cases below depend on this version: 2.12.3 itself qualifies, while 2.12.10 must not,
    // although it sorts before 2.12.3 as text.
    ASSERT_EQ(VuzoVedev::releaseVersionString(), "2.12.3");
    // In the first case 2.0 is the highest version satisfied, so both its variants stay, in order,
    // and the 1.0 and unversioned ones go. Unversioned variants are kept only when no versioned
    // one qualifies.
    struct Case {
        const char* variants;
        const char* expected;
    } cases[] = {
        {R"([{"id":"a","min_client_version":"1.0","nib":["OFGBIA"]},{"id":"b","min_client_version":"2.0","nib":["OFGBIA"]},
            {"id":"c","min_client_version":"2.0","nib":["OFGBIB"]},{"id":"u","nib":["OFGBIA"]}])",
         "b:OFGBIA, c:OFGBIB, "},
        {R"([{"id":"n","min_client_version":"3.0","nib":["OFGBIA"]},{"id":"u","nib":["OFGBIA"]}])", "u:OFGBIA, "},
        {R"([{"id":"n","min_client_version":"3.0","nib":["OFGBIA"]}])", "-"},
        {R"([{"id":"e","min_client_version":"2.12.3","nib":["OFGBIA"]},{"id":"x","min_client_version":"2.12.10","nib":["OFGBIA"]}])",
         "e:OFGBIA, "},
        {R"([{"id":"u","nib":["OFGBIA"]},{"id":"v","nib":["OFGBIB"]}])", "u:OFGBIA, v:OFGBIB, "},
        // A version that is not a string neither qualifies nor counts as unversioned.
        {R"([{"id":"w","min_client_version":true,"nib":["OFGBIA"]},{"id":"u","nib":["OFGBIA"]}])", "u:OFGBIA, "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kept(parse(std::string(R"({"game_feed_config":{"t":)") + c.variants + "}}")), c.expected) << c.variants;
}

TEST(GameFeedConfiguration, DropsVariantsAndTypesWithoutLayouts) {
    NSAutoreleasePool pool;
    OFGameFeedConfiguration* c = parse(R"({"game_feed_config":{
        "t":[{"id":"a","nib":["OFGBIA","Missing","OFGBIALandscape",3]},{"id":"gone","nib":["OFGBIZ","GBIServerError"]},
             {"id":"none"},{"id":"str","nib":"OFGBIA"}],
        "empty":[{"id":"x","nib":["Nope"]}],
        "notarray":{"nib":["OFGBIA"]}},
      "game_feed_layouts":{"l":[{"type":"label","text":"x"}]},
      "default_customization":{"loading_text":["a"]}})");
    // Variant "a" loses the unknown name and the number but keeps its other nibs in order; the
    // other three have no usable nib list left and go entirely.
    EXPECT_EQ(kept(c), "a:OFGBIA,OFGBIALandscape, ");
    EXPECT_EQ(kept(c, "empty"), "-");
    EXPECT_EQ(kept(c, "notarray"), "-");
    // Types left without variants are removed, not kept as empty arrays, so only "t" counts.
    EXPECT_EQ(c->configuration()->count(), 1u);
    EXPECT_TRUE(c->ready());
    EXPECT_NE(c->layouts()->arrayForKey("l"), nullptr);
    ASSERT_NE(c->defaultCustomization(), nullptr);
    EXPECT_NE(c->defaultCustomization()->arrayForKey("loading_text"), nullptr);
}

TEST(GameFeedConfiguration, FilesOfTheWrongShapeGiveAnEmptyConfiguration) {
    NSAutoreleasePool pool;
    // The fourth text has the right keys with values of the wrong type; the last is cut-off JSON.
    for (const char* json : {"[]", "{}", "\"x\"", "{\"game_feed_config\":[1],\"game_feed_layouts\":3,\"default_customization\":[]}", "{"}) {
        OFGameFeedConfiguration* c = parse(json);
        EXPECT_FALSE(c->ready()) << json;
        // The layouts must be an empty dictionary here, not null, unlike the default
        // customization.
        EXPECT_EQ(c->layouts()->count(), 0u) << json;
        EXPECT_EQ(c->defaultCustomization(), nullptr) << json;
    }
}

}  // namespace
