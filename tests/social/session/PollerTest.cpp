// The poller against the loopback server's activity feed.
#include <gtest/gtest.h>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFChatMessage.h"
#include "OFChatMessageService.h"
#include "OFPoller.h"
#include "OFProvider.h"
#include "OFResourceField.h"
#include "SessionTestSupport.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace poller_test {

using namespace sessiontest;

namespace {
// A minimal resource the poller can build from the feed. Its resource name is both the element
// name the tests give the server and the middle of the request parameter last_seen_poll_item_id.
class PollItem : public OFResource {
    NS_CLASS(PollItem, OFResource)
public:
    std::string resourceName() const override { return "poll_item"; }
    std::string resourceDiscoveredNotification() const override { return "poll_item_discovered"; }
    // The map is built on the first call and shared afterwards. dictionary() hands back an
    // autoreleased object, so the extra retain keeps the static pointer valid after the pool
    // drains.
    NSDictionary* dataDictionary() const override {
        static NSMutableDictionary* map = [] {
            auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
            m->setObject(OFResourceField::fieldSetter(sel("setText:")), "text");
            return m;
        }();
        return map;
    }
    void setText(const std::string& t) { text = t; }
    std::string text;
};

// Inherits the field map but has its own resource and notification names. No test serves a
// poll_other item, so it shows what a registered class without news does: it is asked for from 0
// and announces nothing.
class PollOther : public PollItem {
    NS_CLASS(PollOther, PollItem)
public:
    std::string resourceName() const override { return "poll_other"; }
    std::string resourceDiscoveredNotification() const override { return "poll_other_discovered"; }
};

// Turns each notification into one line, the name and then the ids in list order, such as
// "poll_item_discovered: 5 9 7". Tests can thus compare both the number of announcements and their
// contents.
class Listener : public NSObject {
    NS_CLASS(Listener, NSObject)
public:
    void note(NSNotification* n) {
        std::string line = n->name() + ":";
        // Without user info or a resource list the line stays at the name and colon, which is how
        // a failure reads: "OFPollingFailed:".
        if (auto* info = n->userInfo())
            if (auto* list = NSCast<NSArray>(info->objectForKey("OFPollerNotificationKeyResources")))
                for (unsigned i = 0; i < list->count(); ++i)
                    line += " " + NSCast<OFResource>(list->objectAtIndex(i))->resourceId();
        heard.push_back(line);
    }
    std::vector<std::string> heard;
};

// What the chat screen would show of each message the poller announces.
class ChatListener : public NSObject {
    NS_CLASS(ChatListener, NSObject)
public:
    void note(NSNotification* n) {
        // A missing list skips the loop but still records an empty line, so the size of heard
        // counts notifications, not messages.
        NSArray* list = n->userInfo() ? NSCast<NSArray>(n->userInfo()->objectForKey("OFPollerNotificationKeyResources"))
                                      : nullptr;
        std::string line;
        for (unsigned i = 0; list && i < list->count(); ++i) {
            auto* m = NSCast<OFChatMessage>(list->objectAtIndex(i));
            if (!m) {
                line += "[not a chat message]";
                continue;
            }
            // The separator depends on the line built so far: the first message gets none, later
            // ones " | ".
            line += (line.empty() ? "" : " | ") + m->resourceId() + " " + (m->user() ? m->user()->name() : "?") +
                    ": " + m->message() + " @" + m->date() + (m->doesLocalPlayerOwnGame() ? " (owns)" : "");
        }
        heard.push_back(line);
    }
    std::vector<std::string> heard;
};
}  // namespace

// The selector string must match the one dataDictionary() passes to sel(), since the two are tied
// only by this text.
NS_IMPLEMENT_CLASS(PollItem, OFResource, cls.method("setText:", &PollItem::setText);)
NS_IMPLEMENT_CLASS(ChatListener, NSObject, cls.method("note:", &ChatListener::note);)
NS_IMPLEMENT_CLASS(PollOther, PollItem)
NS_IMPLEMENT_CLASS(Listener, NSObject, cls.method("note:", &Listener::note);)

namespace {
// Sets up a poller of the test's own, with a provider signed in as player 1 and a listener for
// both discoveries and failures.
struct PollerFixture {
    PollerFixture() {
        c.start();
        VuzoVedev::setUserApprovedRivor();
        // The key and secret are the server's own, so it can verify the signatures; the first test
        // checks that it did.
        provider = OFProvider::providerWithProductKey(c.server.options().consumerKey, c.server.options().consumerSecret);
        // The token comes straight from the server, so no login has to run before the provider can
        // poll.
        SocialTestServer::Token token = c.server.issueAccessToken("1");
        provider->setAccessToken(token.token, token.secret);
        poller = Ref<OFPoller>::adopt(
            NSMake<OFPoller>([&](OFPoller* p) { return p->initWithProvider(provider, "users/@me/activities.xml"); }));
        listener = NSCreate<Listener>();
        // The null object subscribes to these names from any sender.
        for (const char* n : {"poll_item_discovered", "poll_other_discovered", "OFPollingFailed"})
            NSNotificationCenter::defaultCenter()->addObserver(listener, sel("note:"), n, nullptr);
    }
    ~PollerFixture() {
        // The destructor body runs before the members are destroyed, so the listener is
        // unsubscribed while it still exists.
        NSNotificationCenter::defaultCenter()->removeObserver(listener);
        provider->shutdown();
    }
    ClientAndServer c;
    Ref<OFProvider> provider;
    Ref<OFPoller> poller;
    Ref<Listener> listener;
};
}  // namespace

TEST(OFPoller, NewResourcesAreAnnouncedOncePerClassInDocumentOrder) {
    PollerFixture f;
    f.poller->registerResourceClass(PollItem::staticClass());
    f.poller->registerResourceClass(PollOther::staticClass());
    // The highest id sits in the middle on purpose. The announcement keeps the order 5 9 7, while
    // the last seen id must be the maximum, 9, and not the final item, 7.
    for (int id : {5, 9, 7}) f.c.server.addActivity("poll_item", id, "<text>t</text>");
    // No class is registered for this element; the poll must still finish and announce the others.
    f.c.server.addActivity("unknown_thing", 3);
    f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return !f.poller->isPolling(); }));
    EXPECT_EQ(f.listener->heard, (std::vector<std::string>{"poll_item_discovered: 5 9 7"}));
    EXPECT_EQ(f.poller->resourceType(PollItem::staticClass())->lastSeenId(), 9);
    EXPECT_EQ(f.poller->resourceType(PollItem::staticClass())->newResources()->count(), 0u);

    // The next poll asks from 9 on and hears nothing new.
    f.listener->heard.clear();
    f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return !f.poller->isPolling(); }));
    EXPECT_TRUE(f.listener->heard.empty());
    auto asked = f.c.server.requestsTo("/users/@me/activities.xml");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].param("last_seen_poll_item_id"), "9");
    EXPECT_EQ(asked[1].param("last_seen_poll_other_id"), "0");
    for (auto& r : asked) EXPECT_TRUE(r.verified) << r.refusal;

    // A forced id replaces the 0 the class had so far, and the next request must carry it.
    f.poller->clearCacheAndForceLastSeenId(120, PollOther::staticClass());
    f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return !f.poller->isPolling(); }));
    EXPECT_EQ(f.c.server.requestsTo("/users/@me/activities.xml").back().param("last_seen_poll_other_id"), "120");
}

TEST(OFPoller, PollsDuringAPollCollapseIntoOneAndFailuresAreAnnounced) {
    PollerFixture f;
    f.poller->registerResourceClass(PollItem::staticClass());
    SocialTestServer::Fault held;
    // The held answer keeps the first poll open while more are asked for; with times at 1, the
    // follow-up request is answered normally.
    held.hold = true;
    held.times = 1;
    f.c.server.setFault("/users/@me/activities.xml", held);
    f.poller->pollNow();
    ASSERT_TRUE(f.poller->isPolling());
    for (int i = 0; i < 3; ++i) f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return f.c.server.heldCount("/users/@me/activities.xml") == 1; }));
    // Three calls came before the request was known to have reached the server and three come
    // after. All six together may cause only one further request, hence the total of 2.
    for (int i = 0; i < 3; ++i) f.poller->pollNow();
    f.c.server.releaseHeld("/users/@me/activities.xml");
    ASSERT_TRUE(spinUntil([&] { return f.c.server.requestsTo("/users/@me/activities.xml").size() == 2 &&
                                       !f.poller->isPolling(); }));
    // The condition is never true, so this simply runs the loop for 0.3 seconds, giving a surplus
    // third request time to show up.
    spinUntil([] { return false; }, 0.3);
    EXPECT_EQ(f.c.server.requestsTo("/users/@me/activities.xml").size(), 2u);

    SocialTestServer::Fault broken;
    broken.status = 500;
    f.c.server.setFault("/users/@me/activities.xml", broken);
    f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return !f.poller->isPolling(); }));
    // The feed was empty in the earlier polls, so the failure is the only thing heard.
    EXPECT_EQ(f.listener->heard, (std::vector<std::string>{"OFPollingFailed:"}));
}

TEST(OFPoller, FrequencyZeroStopsAndAnUnauthenticatedProviderIsNeverAsked) {
    PollerFixture f;
    f.poller->changePollingFrequency(5);
    EXPECT_EQ(f.poller->getPollingFrequency(), 5);
    f.poller->changePollingFrequency(0);
    EXPECT_EQ(f.poller->getPollingFrequency(), 0);
    // Starts from 7 so that the 0 read below can only come from stopPolling().
    f.poller->changePollingFrequency(7);
    f.poller->stopPolling();
    EXPECT_EQ(f.poller->getPollingFrequency(), 0);

    {
        FreshClientHome elsewhere;  // no tokens in this home's keychain
        OFProvider* anonymous = OFProvider::providerWithProductKey("k", "s");
        ASSERT_FALSE(anonymous->isAuthenticated());
        Ref<OFPoller> idle = Ref<OFPoller>::adopt(
            NSMake<OFPoller>([&](OFPoller* p) { return p->initWithProvider(anonymous, "users/@me/activities.xml"); }));
        // Without an access token no poll begins, so isPolling() can be checked at once without
        // spinning.
        idle->pollNow();
        EXPECT_FALSE(idle->isPolling());
        anonymous->shutdown();
    }
    // Only resource classes can be registered; NSObject is not one and is refused with an
    // exception.
    EXPECT_THROW(f.poller->registerResourceClass(NSObject::staticClass()), NSException);
}

// The start-up's poller carries chat: the message service registered its
// class, so a logged-in player's polls ask for messages after the last one
// seen and announce them; entering a room starts them afresh.
TEST(OFPoller, TheStartedClientPollsChatMessagesAndARoomEnteredStartsThemAfresh) {
    ClientAndServer c;
    VuzoVedev::setUserApprovedRivor();
    c.start();
    ASSERT_TRUE(spinUntil([] { return VuzoVedev::isSuccessfullyBootstrapped() && !VuzoVedev::isBootstrapInProgress(); }));
    Ref<ChatListener> listener = NSCreate<ChatListener>();
    NSNotificationCenter::defaultCenter()->addObserver(listener, sel("note:"), "vuzovedev_chat_message_discovered",
                                                       nullptr);
    // A guard rather than a call at the end, because a failing ASSERT returns early. Declared
    // after the listener, it is destroyed first and unsubscribes it in time.
    struct Unobserve {
        NSObject* o;
        ~Unobserve() { NSNotificationCenter::defaultCenter()->removeObserver(o); }
    } unobserve{listener.get()};

    // The escaped ampersand must arrive decoded as "hi & hello", and the true flag must give the "
    // (owns)" suffix that the second message lacks.
    c.server.addActivity("chat_message", 11,
                         "<user><id>5</id><name>Ann</name></user><message>hi &amp; hello</message>"
                         "<date>2026-12-13 01:00</date><local_user_owns_application>true</local_user_owns_application>");
    c.server.addActivity("chat_message", 12,
                         "<user><id>6</id><name>Bo</name></user><message>room's quiet</message>"
                         "<date>2026-12-13 01:01</date><local_user_owns_application>false</local_user_owns_application>");
    const std::string both = "11 Ann: hi & hello @2026-12-13 01:00 (owns) | 12 Bo: room's quiet @2026-12-13 01:01";
    auto lastAsked = [&] {
        auto asked = c.server.requestsTo("/users/@me/activities.xml");
        return asked.empty() ? std::string("<none>") : asked.back().param("last_seen_chat_message_id");
    };

    VuzoVedev::forceImmediatePoll();
    ASSERT_TRUE(spinUntil([&] { return !listener->heard.empty(); }));
    EXPECT_EQ(listener->heard, std::vector<std::string>{both});
    EXPECT_EQ(lastAsked(), "0");

    // Nothing new: the next poll asks from 12 on and announces nothing.
    const std::size_t polls = c.server.requestsTo("/users/@me/activities.xml").size();
    VuzoVedev::forceImmediatePoll();
    // Nothing will be announced, so the wait is on the request count; the short spin after it
    // leaves time for a wrong announcement to be heard.
    ASSERT_TRUE(spinUntil([&] { return c.server.requestsTo("/users/@me/activities.xml").size() > polls; }));
    spinUntil([] { return false; }, 0.2);
    EXPECT_EQ(lastAsked(), "12");
    EXPECT_EQ(listener->heard.size(), 1u);

    // A room entered: the cache is dropped and the room's messages come again.
    OFChatMessageService::clearCacheAndPollNow();
    ASSERT_TRUE(spinUntil([&] { return listener->heard.size() == 2; }));
    EXPECT_EQ(listener->heard.back(), both);
    // Asking from 0 again is what makes the server repeat messages 11 and 12, although 12 had
    // already been seen.
    EXPECT_EQ(lastAsked(), "0");
    for (const auto& r : c.server.requestsTo("/users/@me/activities.xml")) EXPECT_TRUE(r.verified) << r.refusal;
}

}  // namespace poller_test
