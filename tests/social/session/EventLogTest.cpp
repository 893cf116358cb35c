// The event log against the loopback server: the threshold, failed and
// empty answers, the time deltas, the reachability trigger, the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Foundation/NSClock.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFEventLog.h"
#include "OFEventLogFrequency.h"
#include "OFEventLogObserver.h"
#include "OFJsonCoder.h"
#include "OFTimeIntervalEncoder.h"
#include "SessionTestSupport.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace event_log_test {

using namespace sessiontest;

namespace {
// Makes a new log object directly through its initializer, with a name that the records then carry
// as their key.
OFEventLogFrequency* frequencyLog(const std::string& name) {
    return NSMakeAutoreleased<OFEventLogFrequency>([&](OFEventLogFrequency* l) { return l->initWithName(name); });
}

// The records of one uploaded batch.
NSArray* batchEvents(const SocialTestServer::Params& batch) {
    // Decodes the first "event" parameter, a JSON array. Null comes back when the batch has none
    // or when the JSON is not an array, so callers assert on the result before using it.
    for (auto& [k, v] : batch)
        if (k == "event") return NSCast<NSArray>(OFJsonCoder::decodeJson(v));
    return nullptr;
}

// The "event" parameters of record i ({log: {"event": params}}).
NSDictionary* params(NSArray* records, unsigned i, const std::string& log) {
    // Steps through two layers: from {"kept": {"event": {"action": "x"}}} and the name "kept" it
    // returns {"action": "x"}. A missing layer gives null. The index is not checked here, so
    // callers compare the count first.
    auto* record = NSCast<NSDictionary>(records->objectAtIndex(i));
    auto* byName = record ? NSCast<NSDictionary>(record->objectForKey(log)) : nullptr;
    return byName ? NSCast<NSDictionary>(byName->objectForKey("event")) : nullptr;
}

NSDictionary* numbered(int n) {
    return NSDictionary::dictionaryWithEntries({{"n", NSString::stringWithString(std::to_string(n))}});
}
}  // namespace

TEST(OFEventLog, TheTenthEventUploadsTenAndFailuresComeBackBehindNewerOnes) {
    ClientAndServer c;
    c.start();
    // Waits for the device session first, so that the uploads below do not depend on how fast the
    // start-up requests finish.
    ASSERT_TRUE(spinUntil([&] { return c.session()->isDeviceSessionEstablished(); }));
    OFEventLogFrequency* log = frequencyLog("threshold_test");
    log->addObserver(OFEventLog::clientObserver());
    for (int i = 0; i < 9; ++i) log->logEventWithActionKey("a" + std::to_string(i), nullptr);
    // The condition is never true, so this runs the loop for the full 0.2 seconds. An upload
    // started too early gets time to reach the server before the test looks for one.
    spinUntil([] { return false; }, 0.2);
    EXPECT_TRUE(c.server.xpEventBatches().empty());
    EXPECT_EQ(log->pendingCount(), 9u);
    log->logEventWithActionKey("a9", nullptr);
    // If the tenth event started no upload, there is nothing to wait for here, and the batch count
    // below catches it.
    ASSERT_TRUE(spinUntil([&] { return !log->isUploading(); }));
    auto batches = c.server.xpEventBatches();
    ASSERT_EQ(batches.size(), 1u);
    NSArray* sent = batchEvents(batches[0]);
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->count(), 10u);
    NSDictionary* first = params(sent, 0, "threshold_test");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->stringForKey("action"), "a0");
    // What is sent carries the age of the event in place of the local time stamp. The pending
    // record still has the stamp, as the next test shows.
    EXPECT_FALSE(first->containsKey("_timestamp"));
    EXPECT_TRUE(first->containsKey("time_delta"));
    EXPECT_TRUE(first->containsKey("session_id"));
    EXPECT_EQ(first->stringForKey("gsdi"), VuzoVedev::gameSpecificDeviceIdentifier());
    EXPECT_EQ(log->pendingCount(), 0u);

    // Answered 500: the batch returns behind what was logged meanwhile.
    SocialTestServer::Fault refuse;
    refuse.status = 500;
    refuse.times = 1;
    c.server.setFault("/xp/events", refuse);
    // Far above the number of events logged from here on, so that uploads start only from the
    // explicit calls.
    log->setNumEventsToUploadAfter(100);
    for (int i = 0; i < 3; ++i) log->logEventNamed("old", numbered(i));
    log->upload();
    ASSERT_TRUE(log->isUploading());
    // Logged while the three "old" events are on their way, so it is not part of that batch and
    // waits alone until the batch comes back.
    log->logEventNamed("new", numbered(9));
    ASSERT_TRUE(spinUntil([&] { return !log->isUploading(); }));
    NSArray* pending = log->pendingEvents();
    // Three returned events and one new one: nothing was lost and nothing doubled.
    ASSERT_EQ(pending->count(), 4u);
    auto nameOf = [&](unsigned i) {
        auto* byLog = NSCast<NSDictionary>(NSCast<NSDictionary>(pending->objectAtIndex(i))->objectForKey("threshold_test"));
        // The record holds a single entry under the log's name, and its key is the name of the
        // event.
        return byLog->allKeys()[0];
    };
    EXPECT_EQ(nameOf(0), "new");
    EXPECT_EQ(nameOf(1), "old");
    EXPECT_EQ(nameOf(3), "old");

    // Answered 204: the batch is gone.
    SocialTestServer::Fault empty;
    empty.status = 204;
    empty.times = 1;
    c.server.setFault("/xp/events", empty);
    log->upload();
    ASSERT_TRUE(spinUntil([&] { return !log->isUploading(); }));
    // A 204 has no body but still counts as delivered, so the events are not put back as they were
    // after the 500.
    EXPECT_EQ(log->pendingCount(), 0u);
    // One upload from the threshold, one answered with 500 and one with 204. No retry was sent on
    // its own.
    EXPECT_EQ(c.server.requestsTo("/xp/events").size(), 3u);
    for (auto& r : c.server.requestsTo("/xp/events")) EXPECT_TRUE(r.verified) << r.refusal;
}

TEST(OFEventLog, TimeDeltaIsTheAgeAtEncoding) {
    FreshClientHome home;
    // Set up before the event is logged, so that the stamp and the later encoding read the same
    // clock, which moves only when the test advances it.
    NSManualClock clock(1.7e9);
    OFEventLog* log = OFEventLog::eventLog("delta_test");
    log->logEventWithActionKey("tick", nullptr);
    auto* stamped = NSCast<NSDictionary>(
        NSCast<NSDictionary>(NSCast<NSDictionary>(log->pendingEvents()->objectAtIndex(0))->objectForKey("delta_test"))
            ->objectForKey("event"));
    ASSERT_NE(stamped, nullptr);
    EXPECT_TRUE(stamped->containsKey("_timestamp"));
    EXPECT_EQ(stamped->stringForKey("action"), "tick");
    clock.advance(60);
    // The age is worked out here and not when the event is logged: stamped at 1.7e9 and encoded at
    // 1.7e9 + 60, the event gets a time_delta of 60. An event that waits longer before its upload
    // therefore reports a greater age.
    NSArray* encoded = NSCast<NSArray>(OFJsonCoder::decodeJson(OFTimeIntervalEncoder::encode(log->pendingEvents())));
    ASSERT_NE(encoded, nullptr);
    NSDictionary* p = params(encoded, 0, "delta_test");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->containsKey("_timestamp"));
    // The value passes through text on its way, so a small tolerance is allowed for rounding.
    EXPECT_NEAR(std::stod(p->stringForKey("time_delta")), 60.0, 0.01);
}

TEST(OFEventLog, RegainingTheNetworkUploadsAndOnlyFromUnreachable) {
    ClientAndServer c;
    c.start();  // asks for approval ("prompt_enable_of"), then logs "game_launch"
    ASSERT_TRUE(spinUntil([&] { return c.session()->isDeviceSessionEstablished(); }));
    OFEventLog* client = OFEventLog::clientLog();
    ASSERT_EQ(client->pendingCount(), 2u);
    // The network was reachable before and after, so a change of its kind alone must not start an
    // upload.
    OFEventLog::clientObserver()->reachabilityChangedFrom(OFReachabilityReachableViaCellular, OFReachabilityReachable);
    EXPECT_FALSE(client->isUploading());
    OFEventLog::clientObserver()->reachabilityChangedFrom(OFReachabilityNotReachable, OFReachabilityReachableViaCellular);
    // Checked without running the loop in between: the upload has to start within the call itself.
    EXPECT_TRUE(client->isUploading());
    ASSERT_TRUE(spinUntil([&] { return !client->isUploading(); }));
    auto batches = c.server.xpEventBatches();
    // A single batch confirms that the first change of network sent nothing.
    ASSERT_EQ(batches.size(), 1u);
    NSArray* sent = batchEvents(batches[0]);
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->count(), 2u);
    EXPECT_EQ(params(sent, 0, "client_sdk")->stringForKey("action"), "prompt_enable_of");
    EXPECT_EQ(params(sent, 1, "client_sdk")->stringForKey("action"), "game_launch");

    // The info object carries every value present: without a client
    // application id (before the first bootstrap) and a bundle version (this
    // bundle has no Info.plist), what follows them is still sent.
    std::string info;
    // The info travels as a parameter of its own next to the events, also as JSON.
    for (auto& [k, v] : batches[0])
        if (k == "info") info = v;
    auto* fields = NSCast<NSDictionary>(OFJsonCoder::decodeJson(info));
    ASSERT_NE(fields, nullptr);
    EXPECT_FALSE(fields->containsKey("client_application_id"));
    EXPECT_FALSE(fields->containsKey("version"));
    for (const char* key : {"hardware", "of_version", "os_version", "platform"})
        EXPECT_TRUE(fields->containsKey(key)) << key;
    EXPECT_EQ(fields->stringForKey("platform"), "ios");
}

TEST(OFEventLog, PendingEventsSurviveInTheEncryptedFile) {
    FreshClientHome home;
    {
        OFEventLog* log = OFEventLog::eventLog("kept");
        log->logEventWithActionKey("secret_action_name", nullptr);
        // Written at once, so the test needs no shutdown or upload to get the file onto the disk.
        log->serializeToDisk();
    }
    std::ifstream in(NSDocumentsDirectory() + "/secure/log_kept", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the search below: a missing or empty file would not contain the name either, and
    // would pass for an encrypted one.
    EXPECT_GE(bytes.size(), 16u);
    EXPECT_EQ(bytes.find("secret_action_name"), std::string::npos);
    // Asking for the same name again reads the file, so the one pending event comes from the disk.
    OFEventLog* again = OFEventLog::eventLog("kept");
    ASSERT_EQ(again->pendingCount(), 1u);

    // A file that does not decrypt starts the log empty.
    std::ofstream(NSDocumentsDirectory() + "/secure/log_kept", std::ios::binary | std::ios::trunc) << std::string(32, 'x');
    // The unnamed stream above closes at the end of its statement, so the 32 bytes are in the file
    // by now. The count drops from 1 to 0, which shows that the log is loaded anew and that
    // unreadable content is dropped without failing the call.
    EXPECT_EQ(OFEventLog::eventLog("kept")->pendingCount(), 0u);
}

}  // namespace event_log_test
