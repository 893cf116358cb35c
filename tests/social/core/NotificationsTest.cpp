// The client's notifications, the main-thread posting that waits, the session
// record and the A/B device number.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "FreshClientHome.h"
#include "NSDictionary+VuzoVedev.h"
#include "NSNotificationCenter+VuzoVedev.h"
#include "NSString+VuzoVedev.h"
#include "OFABTesting.h"
#include "OFProvider.h"
#include "OFSessionInfo.h"
#include "OFUser.h"
#include "VuzoVedev+NSNotification.h"

namespace {
// The Ref keeps the user info alive after the post has ended, so the tests can look into it later.
struct Seen {
    std::string name;
    Ref<NSDictionary> info;
};

// Records the client's notifications in the order they arrive. It registers with an empty name and
// a null object to hear whatever is posted, then keeps names that begin with "OFNSNotification",
// so other traffic on the shared center does not disturb the counts.
class NotificationsObserver {
public:
    NotificationsObserver() {
        token_ = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [this](NSNotification* n) {
            if (n->name().rfind("OFNSNotification", 0) == 0) seen.push_back({n->name(), n->userInfo()});
        });
    }
    // The block captures this, so the registration must end before the object does.
    ~NotificationsObserver() { NSNotificationCenter::defaultCenter()->removeObserver(token_); }
    std::vector<Seen> seen;

private:
    NSObject* token_;
};
}  // namespace

// Six posts are made and checked by position without running the loop, so their observers have to
// run inside the posts. The user info is built as a list that ends at its first null: a null
// previous user leaves nothing, while a null new user still leaves the previous one.
TEST(ClientNotifications, UserInfoStopsAtTheFirstMissingObject) {
    NotificationsObserver o;
    OFUser* user = OFUser::invalidUser();
    VuzoVedev::postUserChangedNotificationFromUser(nullptr, user);
    VuzoVedev::postUserChangedNotificationFromUser(user, nullptr);
    VuzoVedev::postBootstrapBegan(nullptr);
    // The id travels as a pointer, which lets null mean "no id"; the post before this one uses
    // that and carries no user info.
    const std::string id = "12";
    VuzoVedev::postBootstrapBegan(&id);
    VuzoVedev::postDashboardOrientationChangedTo(3, 1);
    VuzoVedev::postFriendPresenceChanged(user, NSString::stringWithString("online"));
    ASSERT_EQ(o.seen.size(), 6u);
    EXPECT_EQ(o.seen[0].info->count(), 0u) << "a nil previous user gives an empty user info";
    ASSERT_EQ(o.seen[1].info->count(), 1u);
    EXPECT_EQ(o.seen[1].info->objectForKey(OFNSNotificationInfoPreviousUser), user);
    EXPECT_EQ(o.seen[2].name, OFNSNotificationBootstrapBegan);
    EXPECT_EQ(o.seen[2].info, nullptr) << "no user info without an id";
    ASSERT_EQ(o.seen[3].info->count(), 1u);
    EXPECT_EQ(o.seen[3].info->objectForKey(OFNSNotificationBootstrapBeganUserId)->description(), "12");
    EXPECT_EQ(o.seen[4].info->intForKey(OFNSNotificationInfoNewOrientation), 3);
    EXPECT_EQ(o.seen[4].info->intForKey(OFNSNotificationInfoOldOrientation), 1);
    EXPECT_EQ(o.seen[5].info->objectForKey("presence")->description(), "online");
    EXPECT_EQ(o.seen[5].info->objectForKey("user"), user);
}

TEST(ClientNotifications, BootstrapCompletedComesAfterTheOutcome) {
    std::vector<std::string> order;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The completion observer registers first, and still hears second.
    NSObject* completed = center->addObserverForName(OFNSNotificationBootstrapCompleted, nullptr,
                                                     [&](NSNotification*) { order.push_back("completed"); });
    NSObject* failed = center->addObserverForName(OFNSNotificationBootstrapFailed, nullptr,
                                                  [&](NSNotification*) { order.push_back("failed"); });
    NSObject* succeeded = center->addObserverForName(OFNSNotificationBootstrapSucceeded, nullptr,
                                                     [&](NSNotification*) { order.push_back("succeeded"); });
    // Each outcome post is followed by its own completion, so two posts give four entries.
    // Registration order alone would have put "completed" first.
    VuzoVedev::postBootstrapFailed();
    VuzoVedev::postBootstrapSucceeded();
    EXPECT_EQ(order, (std::vector<std::string>{"failed", "completed", "succeeded", "completed"}));
    // The three blocks refer to the local vector, so they have to leave the shared center before
    // the test returns.
    center->removeObserver(completed);
    center->removeObserver(failed);
    center->removeObserver(succeeded);
}

TEST(ClientNotifications, AWorkersPostReturnsOnlyAfterTheMainThreadsObserversRan) {
    // These flags are written on one thread and read on another while both run, hence the atomics.
    std::atomic<bool> observerRan{false}, onMain{false}, posted{false};
    NSObject* token = NSNotificationCenter::defaultCenter()->addObserverForName(
        OFNSNotificationDashboardWillAppear, nullptr, [&](NSNotification*) {
            onMain = NSThread::isMainThread();
            // The pause widens the gap between the start and the end of the observer. A post that
            // returned too early would then find observerRan still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            observerRan = true;
        });
    // A plain bool is enough here: the worker writes it and this thread reads it after the join.
    bool ranBeforeReturn = false;
    std::thread worker([&] {
        VuzoVedev::postDashboardWillAppear();
        ranBeforeReturn = observerRan;
        posted = true;
    });
    // The main thread sleeps without running its loop, so the worker's post cannot be delivered
    // yet and has to be still waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(posted) << "waits for the main thread";
    while (!posted) NSRunLoop::mainRunLoop()->runOnce(0.01);
    // Joined after the loop has delivered the post. Joining earlier would block both threads,
    // because the worker waits for the very thread that would be waiting for it.
    worker.join();
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_TRUE(onMain);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST(ClientNotifications, ShutdownReleasesAWorkerWaitingOnTheMainThread) {
    FreshClientHome home;
    FreshClientHome::start();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        VuzoVedev::postAnnouncementRead();
        returned = true;
    });
    while (OFMainThreadPostsWaiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The main thread does not run its loop: only the shutdown frees the worker.
    const auto start = std::chrono::steady_clock::now();
    // Called once the counter shows a waiting poster, so the shutdown really meets a blocked
    // worker and not one that has yet to post.
    VuzoVedev::shutdown();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The notification itself is still delivered when the loop runs.
    NotificationsObserver o;
    // Release and delivery are separate: the worker has gone, but its notification is still
    // queued. The observer was created after the shutdown, so it sees just this one.
    NSRunLoop::mainRunLoop()->runOnce(0);
    ASSERT_EQ(o.seen.size(), 1u);
    EXPECT_EQ(o.seen[0].name, OFNSNotificationAnnouncementRead);
    // After the shutdown posters wait again.
    FreshClientHome::start();
    std::thread again([&] { VuzoVedev::postAnnouncementRead(); });
    while (OFMainThreadPostsWaiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Waits up to half a second for the queued post and delivers it, which lets the join below
    // return.
    NSRunLoop::mainRunLoop()->runOnce(0.5);
    again.join();
}

// A shutdown that begins and ends before the waiting worker gets the processor
// still releases it (a loaded machine gives exactly this order).
TEST(ClientNotifications, AShutdownOverBeforeTheWorkerWakesStillReleasesIt) {
    // The outcome depends on how the threads are scheduled, so the race is run up to twenty times.
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            VuzoVedev::postAnnouncementRead();
            returned = true;
        });
        while (OFMainThreadPostsWaiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Begin and end follow each other directly, so the worker may wake when both are over.
        // Checking for a shutdown still in progress would miss it; the release has to remain
        // visible afterwards.
        OFMainThreadPostsBeginShutdown();
        OFMainThreadPostsEndShutdown();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(returned) << "round " << round << ": the worker slept through the shutdown";
        // Deliver the notification either way, so that a stuck worker ends too.
        while (!returned) NSRunLoop::mainRunLoop()->runOnce(0.01);
        worker.join();
        // A worker released by the shutdown leaves its notification queued. Running the loop here
        // keeps it out of the next round.
        NSRunLoop::mainRunLoop()->runOnce(0);
        if (HasFailure()) break;
    }
}

TEST(ClientNotifications, ShutdownDoesNotWaitForeverOnARequestThreadPostingToTheMainThread) {
    FreshClientHome home;
    FreshClientHome::start();
    ASSERT_NE(VuzoVedev::provider(), nullptr);
    ASSERT_NE(VuzoVedev::provider()->requestThread(), nullptr);
    // The request thread blocks in its post until the main thread runs the loop, while the main
    // thread is about to be busy inside shutdown. Unless shutdown releases the post, the two can
    // wait for each other.
    VuzoVedev::provider()->requestThread()->perform([] { VuzoVedev::postUnreadIMCountChangedTo(1); });
    while (OFMainThreadPostsWaiting() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    VuzoVedev::shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(OFMainThreadPostsWaiting(), 0);
    EXPECT_EQ(VuzoVedev::provider(), nullptr);
    // Runs what the abandoned post left in the loop, so that it does not reach a later test.
    NSRunLoop::mainRunLoop()->runOnce(0);
}

TEST(ClientSessionInfo, OneRandomIdAndStartDatePerProcess) {
    OFSessionInfo* info = OFSessionInfo::sharedInstance();
    EXPECT_EQ(info, OFSessionInfo::sharedInstance());
    EXPECT_TRUE(std::regex_match(info->sessionId(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << info->sessionId();
    ASSERT_NE(info->sessionStartDate(), nullptr);
    // The typed lookup answers null in two situations besides a missing key: the object is of
    // another class, as with a string asked for as a number, or the dictionary itself is null.
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(NSString::stringWithString("x"), "s");
    EXPECT_NE(OFDictionaryObjectForKeyIfKindOfClass<NSString>(d, "s"), nullptr);
    EXPECT_EQ(OFDictionaryObjectForKeyIfKindOfClass<NSNumber>(d, "s"), nullptr);
    EXPECT_EQ(OFDictionaryObjectForKeyIfKindOfClass<NSString>(nullptr, "s"), nullptr);
}

TEST(ClientABTesting, DeviceNumberAndRanges) {
    FreshClientHome home;
    // The last eight characters are read as a hexadecimal number: "ffffffff" gives 4294967295 and
    // "00000010" gives 16. Fewer than eight characters, or a tail such as "0000000g", gives 0
    // instead of an error.
    EXPECT_EQ(OFABTesting::deviceNumberFromHash("0123456789abcdef0123456789abcdefffffffff"), 4294967295u);
    EXPECT_EQ(OFABTesting::deviceNumberFromHash("1234567"), 0u) << "too short";
    EXPECT_EQ(OFABTesting::deviceNumberFromHash("xyz00000000g"), 0u) << "not hexadecimal";
    EXPECT_EQ(OFABTesting::deviceNumberFromHash("00000010"), 16u);

    // The number comes from the SHA-1 of the device's identifier, once.
    const std::string identifier(40, '7');
    UIDevice::setUniqueIdentifierOverride(identifier);
    const uint32_t expected = OFABTesting::deviceNumberFromHash(OFStringSha1(identifier));
    EXPECT_EQ(OFABTesting::calculateDeviceNumber(), expected);
    // The first result is kept for the process, so another identifier no longer changes it. The
    // FreshClientHome above forgets any number worked out by an earlier test.
    UIDevice::setUniqueIdentifierOverride(std::string(40, '8'));
    EXPECT_EQ(OFABTesting::calculateDeviceNumber(), expected) << "worked out on the first call only";
    // The low 28 bits are divided by 2^28, which puts the result in [0, 1).
    EXPECT_DOUBLE_EQ(OFABTesting::calculateDeviceFloatNumber(), double(expected & 0x0FFFFFFF) / 268435456.0);

    // The full range holds whatever the device number is. Equal bounds, reversed bounds and bounds
    // outside 0 to 1 answer false, so a wrong range selects no device.
    EXPECT_TRUE(OFABTesting::isWithinRangeFrom(0.0f, 1.0f));
    EXPECT_FALSE(OFABTesting::isWithinRangeFrom(0.5f, 0.5f));
    EXPECT_FALSE(OFABTesting::isWithinRangeFrom(0.6f, 0.4f));
    EXPECT_FALSE(OFABTesting::isWithinRangeFrom(-0.1f, 0.5f));
    EXPECT_FALSE(OFABTesting::isWithinRangeFrom(0.5f, 1.1f));

    struct Value {
        float v;
        bool accepted;
    };
    for (const Value& c : {Value{1.0f, false}, Value{-0.5f, false}, Value{1.5f, false}, Value{0.25f, true},
                           Value{0.0f, true}, Value{-1.0f, true}}) {
        // Each round starts from 0.75, so a refused value is recognised by 0.75 still being there.
        // Values from 0 up to but not including 1 are accepted, and so is -1.0; -0.5 is not.
        OFABTesting::setTestingValue(0.75f);
        EXPECT_EQ(OFABTesting::setTestingValue(c.v), c.accepted) << c.v;
        EXPECT_EQ(OFABTesting::getTestingValue(), c.accepted ? c.v : 0.75f) << c.v;
    }
    OFABTesting::setTestingValue(0.25f);
    EXPECT_TRUE(OFABTesting::isWithinRangeFrom(0.2f, 0.3f));
    EXPECT_FALSE(OFABTesting::isWithinRangeFrom(0.3f, 0.9f));
    EXPECT_FALSE(OFABTesting::isWithinRangeFrom(0.25f, 0.25f));
    // With -1.0 set, the float number is the one worked out from the identifier, not the 0.25 set
    // before.
    OFABTesting::setTestingValue(-1.0f);
    EXPECT_DOUBLE_EQ(OFABTesting::calculateDeviceFloatNumber(), double(expected & 0x0FFFFFFF) / 268435456.0);
}

TEST(ClientABTesting, TheLargestDeviceNumberStaysBelowOne) {
    // A digest ending in "ffffffff": device number 4294967295, float number
    // 268435455 / 2^28, still inside [0, 1) (single precision would round it to 1).
    const uint32_t n = OFABTesting::deviceNumberFromHash("da39a3ee5e6b4b0d3255bfef95601890ffffffff");
    EXPECT_EQ(n, 4294967295u);
    const double f = OFABTesting::floatNumberFromDeviceNumber(n);
    EXPECT_EQ(f, 268435455.0 / 268435456.0);
    EXPECT_LT(f, 1.0);
    // 0x10000000 is 2^28, the lowest bit above the 28 that count, so nothing remains after
    // masking.
    EXPECT_EQ(OFABTesting::floatNumberFromDeviceNumber(0x10000000u), 0.0) << "the top 4 bits do not count";

    // The identifier a device answers is the same at every launch.
    FreshClientHome home;
    const std::string first = UIDevice::currentDevice()->uniqueIdentifier();
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(UIDevice::currentDevice()->uniqueIdentifier(), first);
}
