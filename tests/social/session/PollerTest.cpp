// The poller against the loopback server's activity feed.
#include <gtest/gtest.h>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFPoller.h"
#include "OFProvider.h"
#include "OFResourceField.h"
#include "SessionTestSupport.h"

using namespace sessiontest;

namespace {
class PollItem : public OFResource {
    NS_CLASS(PollItem, OFResource)
public:
    std::string resourceName() const override { return "poll_item"; }
    std::string resourceDiscoveredNotification() const override { return "poll_item_discovered"; }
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

class PollOther : public PollItem {
    NS_CLASS(PollOther, PollItem)
public:
    std::string resourceName() const override { return "poll_other"; }
    std::string resourceDiscoveredNotification() const override { return "poll_other_discovered"; }
};

class Listener : public NSObject {
    NS_CLASS(Listener, NSObject)
public:
    void note(NSNotification* n) {
        std::string line = n->name() + ":";
        if (auto* info = n->userInfo())
            if (auto* list = NSCast<NSArray>(info->objectForKey("OFPollerNotificationKeyResources")))
                for (unsigned i = 0; i < list->count(); ++i)
                    line += " " + NSCast<OFResource>(list->objectAtIndex(i))->resourceId();
        heard.push_back(line);
    }
    std::vector<std::string> heard;
};
}  // namespace

NS_IMPLEMENT_CLASS(PollItem, OFResource, cls.method("setText:", &PollItem::setText);)
NS_IMPLEMENT_CLASS(PollOther, PollItem)
NS_IMPLEMENT_CLASS(Listener, NSObject, cls.method("note:", &Listener::note);)

namespace {
struct PollerFixture {
    PollerFixture() {
        c.start();
        VuzoVedev::setUserApprovedRivor();
        provider = OFProvider::providerWithProductKey(c.server.options().consumerKey, c.server.options().consumerSecret);
        SocialTestServer::Token token = c.server.issueAccessToken("1");
        provider->setAccessToken(token.token, token.secret);
        poller = Ref<OFPoller>::adopt(
            NSMake<OFPoller>([&](OFPoller* p) { return p->initWithProvider(provider, "users/@me/activities.xml"); }));
        listener = NSCreate<Listener>();
        for (const char* n : {"poll_item_discovered", "poll_other_discovered", "OFPollingFailed"})
            NSNotificationCenter::defaultCenter()->addObserver(listener, sel("note:"), n, nullptr);
    }
    ~PollerFixture() {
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
    for (int id : {5, 9, 7}) f.c.server.addActivity("poll_item", id, "<text>t</text>");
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

    f.poller->clearCacheAndForceLastSeenId(120, PollOther::staticClass());
    f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return !f.poller->isPolling(); }));
    EXPECT_EQ(f.c.server.requestsTo("/users/@me/activities.xml").back().param("last_seen_poll_other_id"), "120");
}

TEST(OFPoller, PollsDuringAPollCollapseIntoOneAndFailuresAreAnnounced) {
    PollerFixture f;
    f.poller->registerResourceClass(PollItem::staticClass());
    SocialTestServer::Fault slow;
    slow.delaySeconds = 0.3;
    slow.times = 1;
    f.c.server.setFault("/users/@me/activities.xml", slow);
    f.poller->pollNow();
    ASSERT_TRUE(f.poller->isPolling());
    for (int i = 0; i < 3; ++i) f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return f.c.server.requestsTo("/users/@me/activities.xml").size() == 2 &&
                                       !f.poller->isPolling(); }));
    spinUntil([] { return false; }, 0.3);
    EXPECT_EQ(f.c.server.requestsTo("/users/@me/activities.xml").size(), 2u);

    SocialTestServer::Fault broken;
    broken.status = 500;
    f.c.server.setFault("/users/@me/activities.xml", broken);
    f.poller->pollNow();
    ASSERT_TRUE(spinUntil([&] { return !f.poller->isPolling(); }));
    EXPECT_EQ(f.listener->heard, (std::vector<std::string>{"OFPollingFailed:"}));
}

TEST(OFPoller, FrequencyZeroStopsAndAnUnauthenticatedProviderIsNeverAsked) {
    PollerFixture f;
    f.poller->changePollingFrequency(5);
    EXPECT_EQ(f.poller->getPollingFrequency(), 5);
    f.poller->changePollingFrequency(0);
    EXPECT_EQ(f.poller->getPollingFrequency(), 0);
    f.poller->changePollingFrequency(7);
    f.poller->stopPolling();
    EXPECT_EQ(f.poller->getPollingFrequency(), 0);

    {
        FreshClientHome elsewhere;  // no tokens in this home's keychain
        OFProvider* anonymous = OFProvider::providerWithProductKey("k", "s");
        ASSERT_FALSE(anonymous->isAuthenticated());
        Ref<OFPoller> idle = Ref<OFPoller>::adopt(
            NSMake<OFPoller>([&](OFPoller* p) { return p->initWithProvider(anonymous, "users/@me/activities.xml"); }));
        idle->pollNow();
        EXPECT_FALSE(idle->isPolling());
        anonymous->shutdown();
    }
    EXPECT_THROW(f.poller->registerResourceClass(NSObject::staticClass()), NSException);
}
