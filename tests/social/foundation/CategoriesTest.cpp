// The client's small helpers: logging and escaping, version and colour
// strings, digests, dates, URLs, version tests, property paths, the
// forwarding delegate and resource fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Foundation/NSClock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "NSString+VuzoVedev.h"
#include "NSURL+VuzoVedev.h"
#include "OFDateFormatter.h"
#include "OFLogging.h"
#include "OFMagicDelegate.h"
#include "OFResourceField.h"
#include "OFSettings.h"
#include "OFStringUtility.h"
#include "OFVersionUtilities.h"
#include "UIKit/UIAlertView.h"
#include "VuzoVedev.h"

// Exercises small helpers that mostly turn one value into another, so most tests are tables of
// inputs with expected results. The exceptions work on program-wide state: the logging level, the
// alerts on screen, the server address in the settings and the pretended system version. Tests
// that touch such state set it themselves before checking. Alerts appear only once the main run
// loop has turned, so a check on them needs a spin first.
TEST(OFLogging, LevelGatesRanks) {
    NSLogCapture log;
    // The level sets which ranks get through. At 60 the warning is logged and the diagnostic
    // dropped, at 100 the diagnostic passes as well, and at 0 even the warning is silent.
    OFLogging::setLoggingLevel(60);
    OFLog(kOFLogRankDiagnostic, "diagnostic");
    OFLog(kOFLogRankDeveloperWarning, "warning");
    OFLogging::setLoggingLevel(100);
    OFLog(kOFLogRankDiagnostic, "diagnostic 2");
    OFLogging::setLoggingLevel(0);
    OFLog(kOFLogRankDeveloperWarning, "silent");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning", "diagnostic 2"}));
}

TEST(OFLogging, DeveloperWarningsAndAssertAlerts) {
    // Showing an alert is posted to the main run loop rather than done inside the call, so each
    // check of the visible alerts follows one turn of the loop.
    auto spin = [] { NSRunLoop::mainRunLoop()->runOnce(0.01); };
    // Alerts an earlier test of the program left up are not this test's to count.
    spin();
    for (UIAlertView* left : UIAlertView::visibleAlerts()) {
        std::fprintf(stderr, "an alert left up before this test: \"%s\"\n", left->title().c_str());
        left->dismissWithClickedButtonIndex(0, false);
    }
    spin();
    OFLogging::setShowDeveloperWarnings(false);
    OFLogging::developerWarningWithMessage("hidden");
    spin();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The switch set above silences only developerWarningWithMessage. This variant ignores it and
    // must still show an alert.
    OFLogging::alwaysShowDeveloperWarningWithMessage("shown");
    spin();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    UIAlertView* a = UIAlertView::visibleAlerts()[0];
    EXPECT_EQ(a->title(), "VuzoVedev Developer Warning");
    EXPECT_EQ(a->message(), "shown");
    // Clears the warning so that the count of 1 further down can only come from the asserts.
    a->dismissWithClickedButtonIndex(0, false);

    NSLogCapture log;
    EXPECT_FALSE(OFLogging::assertFailedWithFile("/src/dir/File.mm", 12, "x > 0", "bad x"));
    EXPECT_FALSE(OFLogging::assertFailedWithFile("/src/dir/File.mm", 13, "y", "second"));  // posted before the first shows
    spin();
    // The log names the file without its directories: "/src/dir/File.mm" is printed as "File.mm".
    EXPECT_TRUE(log.contains("(File.mm:12) Assert failed: \"x > 0\" \"bad x\""));
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);  // one at a time
    a = UIAlertView::visibleAlerts()[0];
    EXPECT_EQ(a->title(), "Assert Failed");
    EXPECT_EQ(a->buttonTitles(), (std::vector<std::string>{"Ignore All Asserts", "OK"}));
    // Button 0 is "Ignore All Asserts". From here on a failed assert is still logged but shows no
    // alert, and the second one, posted earlier, doesn't come up either.
    a->dismissWithClickedButtonIndex(0, false);  // ignore all
    OFLogging::assertFailedWithFile("f.cpp", 1, "z", "only printed");
    spin();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(log.contains("(f.cpp:1) Assert failed: \"z\" \"only printed\""));
    // Holds only while the test program isn't run under a debugger.
    EXPECT_FALSE(OFLogging::isDebuggerAttached());
}

TEST(OFStringUtility, EscapesAndUnescapes) {
    // Covers ASCII punctuation, a space and a two-byte UTF-8 character. The Z after \xA9 isn't a
    // hex digit and so ends that escape; a digit there would be read as part of it.
    std::string text = "a b&c!@#$%^*()+=\\[]{}|';:\"/.,<>?`~-_\xC3\xA9Z9";
    std::string escaped = OFStringUtility::convertToValidParameter(text);
    EXPECT_EQ(escaped.substr(0, 9), "a%20b%26c");
    // Only letters, digits, minus, underscore and the percent sign may remain, so "." and "~" are
    // escaped too. The cast is needed because std::isalnum is undefined for negative char values.
    for (char c : escaped) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '-' || c == '_');
    EXPECT_NE(escaped.find("%C3%A9"), std::string::npos);
    EXPECT_EQ(OFStringUtility::convertFromValidParameter(escaped), text);
    // A percent sign without two hex digits after it isn't an escape and is kept as text, so
    // malformed input comes back unchanged instead of being cut short.
    EXPECT_EQ(OFStringUtility::convertFromValidParameter("100%"), "100%");
    EXPECT_EQ(OFStringUtility::convertFromValidParameter("%ZZ%4"), "%ZZ%4");
    EXPECT_EQ(OFStringUtility::convertFromValidParameter("%FF"), "%FF");  // not UTF-8 once decoded
}

TEST(NSStringVuzoVedev, VersionsColoursAndDigests) {
    struct Case {
        const char *a, *b;
        int result;
    };
    // Parts compare as numbers and not as text: 1.2 is below 1.10 because 2 < 10. An extra part or
    // a trailing letter ranks higher, so 1.2.1 > 1.2 and 1.0a > 1.0, and a part without a number
    // ranks below 1.
    for (const Case& c : {Case{"1.2", "1.2", 0}, Case{"1.2", "1.10", -1}, Case{"1.2.1", "1.2", 1},
                          Case{"1.0a", "1.0", 1}, Case{"1.0", "1.0a", -1}, Case{"1.0a", "1.0b", -1},
                          Case{"2", "10", -1}, Case{"x", "1", -1}, Case{"1", "x", 1}})
        EXPECT_EQ(OFCompareVersionString(c.a, c.b), c.result) << c.a << " vs " << c.b;

    // Eight digits are red, green, blue and alpha, so the final 80 is 128 of 255, about 0.5. Six
    // digits mean full opacity. The leading # is required, and the three-digit short form is
    // refused.
    auto red = OFStringToColor("#FF000080");
    ASSERT_TRUE(red.has_value());
    EXPECT_EQ(red->red, 1.0f);
    EXPECT_EQ(red->green, 0.0f);
    EXPECT_FLOAT_EQ(red->alpha, 128.0f / 255.0f);
    EXPECT_EQ(OFStringToColor("#00ff00")->alpha, 1.0f);
    EXPECT_FALSE(OFStringToColor("FF0000").has_value());
    EXPECT_FALSE(OFStringToColor("#F00").has_value());
    EXPECT_EQ(OFHexStringToIntegerValue("0x1F"), 31u);
    // Text that isn't hexadecimal gives 0, which a caller can't tell apart from a real zero.
    EXPECT_EQ(OFHexStringToIntegerValue("zz"), 0u);

    EXPECT_EQ(OFStringSha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(OFStringSha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The input is five bytes, two for each accented letter and one for the t. Whatever the input,
    // 20 digest bytes make 40 hex digits.
    EXPECT_EQ(OFStringSha1("\xC3\xA9t\xC3\xA9").size(), 40u);
}

TEST(OFDateFormatter, WireAndDisplayFormats) {
    // 2011-03-04 05:06:07 UTC, a Friday.
    NSDate* d = NSDate::dateWithTimeIntervalSince1970(1299215167);
    EXPECT_EQ(OFDateFormatter::railsFormatter()->stringFromDate(d), "2011-03-04T05:06:07Z");
    EXPECT_EQ(OFDateFormatter::httpFormatter()->stringFromDate(d), "Fri, 04 Mar 2011 05:06:07 +0000");
    // The display format uses a zone eight hours behind UTC, so 05:06 on 4 March becomes 09:06PM
    // on 3 March.
    EXPECT_EQ(OFDateFormatter::normalFormatter()->stringFromDate(d), "Mar 03, 2011 09:06PM");
    EXPECT_EQ(OFDateFormatter::railsFormatter()->dateFromString("2011-03-04T05:06:07Z")->timeIntervalSince1970(),
              1299215167);
    // The offset is applied when parsing: 07:06:07 at +0200 is 05:06:07 UTC, the same instant as
    // above.
    EXPECT_EQ(OFDateFormatter::httpFormatter()->dateFromString("Fri, 04 Mar 2011 07:06:07 +0200")->timeIntervalSince1970(),
              1299215167);
    // The display format has no seconds, so the way back loses 7 of them: 1299215167 becomes
    // 1299215160.
    EXPECT_EQ(OFDateFormatter::normalFormatter()->dateFromString("Mar 03, 2011 09:06PM")->timeIntervalSince1970(),
              1299215160);
    // Parsing is strict. A day that doesn't exist isn't rolled over into March, and a missing T,
    // trailing text or empty input gives null.
    for (const char* bad : {"2011-02-30T00:00:00Z", "2011-03-04 05:06:07", "2011-03-04T05:06:07Zjunk", ""})
        EXPECT_EQ(OFDateFormatter::railsFormatter()->dateFromString(bad), nullptr) << bad;
    std::string local = OFDateFormatter::railsLocalDateFormatter()->stringFromDate(d);
    // The result depends on the time zone of the machine, so the neighbouring days are accepted
    // too.
    EXPECT_TRUE(local == "2011-03-04" || local == "2011-03-03" || local == "2011-03-05") << local;
}

TEST(NSURLVuzoVedev, RelativeToTheServer) {
    // The slash at the end matters: "users/7.xml" is appended after v1/, "/top" replaces the whole
    // path, and "../a" climbs out of v1 to the root.
    OFSettings::instance()->setDefaultTag("server-url", "https://api.example.test/v1/");
    EXPECT_EQ(OFURLWithString("users/7.xml")->absoluteString(), "https://api.example.test/v1/users/7.xml");
    EXPECT_EQ(OFURLWithString("/top")->absoluteString(), "https://api.example.test/top");
    EXPECT_EQ(OFURLWithString("http://other.test/x")->absoluteString(), "http://other.test/x");
    // Without a scheme this is still taken as a host of its own and isn't joined to the server
    // address.
    EXPECT_EQ(OFURLWithString("www.other.test")->absoluteString(), "www.other.test");
    EXPECT_EQ(OFURLWithString("../a?b=c#d")->absoluteString(), "https://api.example.test/a?b=c#d");
    EXPECT_EQ(OFURLWithString("bad url"), nullptr);
    // Drops the settings instance together with the address set above, so that later tests don't
    // resolve against it.
    OFSettings::deleteInstance();
    NSURL* u = NSURL::URLWithString("http://user@host.test:8080/p/q?x#f");
    EXPECT_EQ(u->host(), "host.test");
    EXPECT_EQ(u->port(), 8080);
    EXPECT_EQ(u->path(), "/p/q");
    EXPECT_EQ(u->query(), "x");
}

namespace {
// A target for the property paths and the forwarding delegate, with a property that can be set,
// one that can only be read, and a counted message.
class Box : public NSObject {
    NS_CLASS(Box, NSObject)
    NSObject* inner() const { return inner_; }
    void setInner(NSObject* v) { inner_ = v; }
    NSObject* readOnly() const { return inner_; }
    void ping() { ++pings; }
    int pings = 0;
    Ref<NSObject> inner_;
};
// The helpers find methods by these registered names and not by the C++ ones. A property "inner"
// needs "setInner:" to be writable; readOnly has no such partner, so setting it must fail.
NS_IMPLEMENT_CLASS(Box, NSObject,
    cls.method("inner", &Box::inner);
    cls.method("setInner:", &Box::setInner);
    cls.method("readOnly", &Box::readOnly);
    cls.method("ping", &Box::ping);
)
}  // namespace

TEST(OFVersionUtilities, VersionTestsAndPropertyPaths) {
    struct Case {
        const char* version;
        bool v4_1, v4, v3_2, v3, v2;
    };
    // 4.0 counts as 4 or later but not as 4.1, and the test for version 2 is true only for 2.2.1,
    // not for the later versions.
    for (const Case& c : {Case{"4.0", false, true, true, true, false}, Case{"3.2", false, false, true, true, false},
                          Case{"5.0", true, true, true, true, false}, Case{"2.2.1", false, false, false, false, true}}) {
        // Replaces the system version the tests below see. It has to run before the checks of each
        // case, or they would answer for the previous one.
        OFResetSystemVersionTests(c.version);
        EXPECT_EQ(OFIsSystemVersion4_1OrLater(), c.v4_1) << c.version;
        EXPECT_EQ(OFIsSystemVersion4OrLater(), c.v4) << c.version;
        EXPECT_EQ(OFIsSystemVersion3_2OrLater(), c.v3_2) << c.version;
        EXPECT_EQ(OFIsSystemVersion3OrLater(), c.v3) << c.version;
        EXPECT_EQ(OFIsSystemVersion2(), c.v2) << c.version;
    }
    OFResetSystemVersionTests("4.0");
    EXPECT_FALSE(OFIsSystemVersion4_1OrLater());
    OFResetSystemVersionTests("");
    EXPECT_FALSE(OFHardwareModelString().empty());

    auto* outer = NSCreate<Box>();
    auto* inner = NSCreate<Box>();
    auto* value = NSString::stringWithString("v");
    EXPECT_TRUE(OFTrySet(outer, "inner", inner));
    // Only the last step of a path is set and the steps before it are read, so the value lands in
    // the inner box and not in the outer one.
    EXPECT_TRUE(OFTrySet(outer, "inner.inner", value));
    NSObject* got = nullptr;
    EXPECT_TRUE(OFTryGet(outer, "inner.inner", &got));
    EXPECT_EQ(got, value);
    EXPECT_FALSE(OFTrySet(outer, "missing", value));
    EXPECT_FALSE(OFTrySet(outer, "readOnly", value));       // declared, no setter
    EXPECT_FALSE(OFTryGet(outer, "inner.inner.inner", &got));  // a string has no such property
    // The first path fails, so the second is tried and its value returned.
    EXPECT_EQ(OFTryGetElseGet(outer, "nope", "inner"), inner);
    // The set falls back in the same way: "nope" can't be set, so the value goes to "inner" and
    // replaces the box stored there.
    EXPECT_TRUE(OFTrySetElseSet(outer, "nope", value, "inner", value));
    EXPECT_EQ(outer->inner(), value);
}

TEST(OFMagicDelegate, ForwardsWhatTheDelegateImplements) {
    auto* proxy = NSCreate<OFMagicDelegate>();
    auto* box = NSCreate<Box>();
    proxy->forward(sel("ping"));
    EXPECT_FALSE(proxy->justResponded());  // no delegate: swallowed
    proxy->setActualDelegate(box);
    proxy->forward(sel("ping"));
    EXPECT_TRUE(proxy->justResponded());
    EXPECT_EQ(box->pings, 1);
    // The box has no such method, so the message is dropped without an error. The flag describes
    // the latest forward only and falls back to false after the earlier success.
    proxy->forward(sel("unknownMessage:"), NSArg(static_cast<NSObject*>(box)));
    EXPECT_FALSE(proxy->justResponded());
}

TEST(OFResourceField, FactoriesAndDescription) {
    // This factory takes only a setter, so getter and class stay null and are printed as "(null)"
    // in the description.
    OFResourceField* f = OFResourceField::nestedResourceArraySetter(sel("setItems:"));
    EXPECT_TRUE(f->isArray());
    EXPECT_EQ(f->resourceClass(), nullptr);
    EXPECT_EQ(f->getter(), nullptr);
    EXPECT_EQ(f->description(), "Resource field setter:setItems: getter:(null) klass:(null) array?YES");
    f = OFResourceField::nestedResourceSetter(sel("setBox:"), sel("box"), Box::staticClass());
    EXPECT_EQ(f->description(), "Resource field setter:setBox: getter:box klass:Box array?NO");
    EXPECT_EQ(OFResourceField::fieldSetter(sel("setA:"), sel("a"))->getter(), sel("a"));
}

// These calls must work before the client has been started: the session is null, while version,
// orientation and resource bundle already have answers.
TEST(VuzoVedev, NotStartedClient) {
    EXPECT_EQ(VuzoVedev::versionNumber(), 9202011);
    EXPECT_EQ(VuzoVedev::session(), nullptr);
    EXPECT_EQ(VuzoVedev::getDashboardOrientation(), 1);
    EXPECT_NE(VuzoVedev::getResourceBundle(), nullptr);
}
