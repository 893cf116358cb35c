/*
 * Checks which observers a notification center calls, on which thread, and what happens when they
 * are removed, including from inside a callback. Listeners register a selector and log what they
 * hear, while block observers are known by the token that registration returns. Posting calls the
 * observers before it returns, so the tests can inspect the logs straight after a post. Each test
 * has its own center, so registrations do not leak between tests.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"

namespace {
class Listener : public NSObject {
    NS_CLASS(Listener, NSObject)
    std::vector<std::string> got;
    std::vector<bool> onMain;
    // Null means the listener stays registered; otherwise it is the center to leave on hearing a
    // notification.
    NSNotificationCenter* removeOnFirst = nullptr;
    void heard(NSNotification* n) {
        got.push_back(n->name());
        onMain.push_back(NSThread::isMainThread());
        // Runs inside the post that is calling this listener, so the center must tolerate its list
        // changing during delivery.
        if (removeOnFirst) removeOnFirst->removeObserver(this);
    }
};
}  // namespace
// Ties the selector text to the method; registration through sel("heard:") depends on this entry.
NS_IMPLEMENT_CLASS(Listener, NSObject, cls.method("heard:", &Listener::heard);)

TEST(NSNotificationCenter, FiltersByNameAndSenderAndDeliversOnPostingThread) {
    NSNotificationCenter center;
    Ref<Listener> byName = Ref<Listener>::adopt(new Listener());
    Ref<Listener> bySender = Ref<Listener>::adopt(new Listener());
    Ref<Listener> all = Ref<Listener>::adopt(new Listener());
    Ref<NSObject> sender = Ref<NSObject>::adopt(new NSObject());
    center.addObserver(byName, sel("heard:"), "kCDN_AsynchLoadComplete", nullptr);
    center.addObserver(bySender, sel("heard:"), "", sender);
    center.addObserver(all, sel("heard:"), "", nullptr);

    center.postNotificationName("kCDN_AsynchLoadComplete", nullptr);
    center.postNotificationName("other", sender);
    // Delivery happens on the worker, so the listener's log is written there. The join has to
    // precede the checks, or they would race with it.
    std::thread([&] { center.postNotificationName("fromWorker", nullptr); }).join();

    EXPECT_EQ(byName->got, (std::vector<std::string>{"kCDN_AsynchLoadComplete"}));
    // The first post names no sender and so does not match this registration.
    EXPECT_EQ(bySender->got, (std::vector<std::string>{"other"}));
    EXPECT_EQ(all->got, (std::vector<std::string>{"kCDN_AsynchLoadComplete", "other", "fromWorker"}));
    EXPECT_EQ(all->onMain, (std::vector<bool>{true, true, false}));

    // Removal by name takes only registrations for that name.
    center.removeObserver(all, "other", nullptr);
    // This matches the listener's registered name, so it misses the next post and stays at one
    // entry, while the unfiltered listener goes from three to four.
    center.removeObserver(byName, "kCDN_AsynchLoadComplete", nullptr);
    center.postNotificationName("kCDN_AsynchLoadComplete", sender);
    EXPECT_EQ(all->got.size(), 4u);
    EXPECT_EQ(byName->got.size(), 1u);
    // Without a name or sender, removal takes the observer's registrations altogether, which the
    // zero count below confirms.
    center.removeObserver(all);
    center.removeObserver(byName);
    center.removeObserver(bySender);
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NSNotificationCenter, ObserverRemovedDuringPostIsNotCalledAgain) {
    NSNotificationCenter center;
    Ref<Listener> first = Ref<Listener>::adopt(new Listener());
    Ref<Listener> second = Ref<Listener>::adopt(new Listener());
    // This makes the first listener take itself out during the first post; the second listener
    // stays registered.
    first->removeOnFirst = &center;
    center.addObserver(first, sel("heard:"), "x", nullptr);
    center.addObserver(second, sel("heard:"), "x", nullptr);
    second->removeOnFirst = nullptr;
    // first removes second too, while the post is under way
    center.addObserverForName("x", nullptr, [&](NSNotification*) {});
    center.postNotificationName("x", nullptr);
    center.postNotificationName("x", nullptr);
    // One call for the first and two for the second: leaving in mid-delivery must neither bring
    // the listener back nor make the center skip the one after it.
    EXPECT_EQ(first->got.size(), 1u);
    EXPECT_EQ(second->got.size(), 2u);
    center.removeObserver(second);
}

TEST(NSNotificationCenter, BlockObserverAndToken) {
    NSNotificationCenter center;
    int calls = 0;
    // The token is what removal needs later. The block refers to local variables, so it must not
    // be called once they are gone.
    NSObject* token = center.addObserverForName("ping", nullptr, [&](NSNotification* n) {
        EXPECT_EQ(n->name(), "ping");
        ++calls;
    });
    center.postNotificationName("ping", nullptr);
    std::string seen;
    NSObject* infoToken = center.addObserverForName("info", nullptr, [&](NSNotification* n) {
        // A notification may carry no user info, so the pointer is tested before the lookup.
        seen = n->userInfo() ? n->userInfo()->stringForKey("key") : "none";
    });
    center.postNotificationName("info", nullptr,
                                NSDictionary::dictionaryWithObject(NSString::stringWithString("v"), "key"));
    EXPECT_EQ(seen, "v");
    center.removeObserver(infoToken);
    center.removeObserver(token);
    center.postNotificationName("ping", nullptr);
    // The second "ping" came after its token was removed, so the count stays at one.
    EXPECT_EQ(calls, 1);
}
