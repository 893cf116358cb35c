// The game-facing classes over the services: each operation reaches the
// loopback server and comes back to its class's delegate, on success and on
// failure (server errors and replies without the object asked for); local
// refusals send nothing; screens that would open are recorded.
#include <vector>

#include "BlobStoreTestServer.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "OFAnnouncement.h"
#include "OFAnnouncementService.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionService.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFClientCallRecord.h"
#include "OFCompressableData.h"
#include "OFDashboardScreens.h"
#include "OFDeviceContact.h"
#include "OFForumPost.h"
#include "OFForumService.h"
#include "OFFriendsService.h"
#include "OFInvite.h"
#include "OFInviteDefinition.h"
#include "OFInviteService.h"
#include "OFRequestHandle.h"
#include "OFTimeStamp.h"
#include "OFTimeStampService.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "PngBytes.h"
#include "ServiceFixture.h"
#include "UIKit/UIImage.h"

namespace {

using P = SocialTestServer::Params;
using Reply = SocialTestServer::Reply;

// The cast yields null both for a null object and for an object that is no OFResource, and either
// one is written as "?". A list with a foreign element therefore shows up as a text mismatch
// instead of a crash.
std::string idOf(NSObject* o) {
    auto* r = dynamic_cast<OFResource*>(o);
    return r ? r->resourceId() : "?";
}
// Joins the ids in list order with commas, so two resources a1 and a2 read "a1,a2". A null list
// and an empty list both give empty text, so a caller that must tell them apart cannot do it
// through this text.
std::string gameSideIdsOf(NSArray* list) {
    std::string s;
    if (list)
        for (NSObject* o : *list) s += (s.empty() ? "" : ",") + idOf(o);
    return s;
}

// Every delegate of the classes under test, writing what it hears as text.
struct GameSideRecorder : OFUserDelegate,
                  OFTimeStampDelegate,
                  OFAnnouncementDelegate,
                  OFChallengeSendDelegate,
                  OFChallengeDefinitionDelegate,
                  OFChallengeToUserDelegate,
                  OFInviteDefinitionDelegate,
                  OFInviteDelegate {
    void didGetUser(OFUser* u) override { add("user " + u->name()); }
    void didFailGetUser() override { add("user failed"); }
    // Names are joined in the order received, which makes the order part of what a test compares.
    // The list is dereferenced without a check and its elements are cast statically, so this
    // relies on a non-null list holding OFUser objects.
    void didGetFriends(NSArray* users, OFUser* of) override {
        std::string names;
        for (NSObject* o : *users) names += (names.empty() ? "" : ",") + static_cast<OFUser*>(o)->name();
        add("friends of " + of->name() + ": " + names);
    }
    void didFailGetFriends(OFUser* of) override { add("friends failed " + of->name()); }
    // Writes just the number of players, while the plain friends message above spells out the
    // names. The different first words keep the two kinds of reply apart when both are in flight.
    void didGetFriendsWithThisApplication(NSArray* users, OFUser* of) override {
        add("players of " + of->name() + ": " + std::to_string(users->count()));
    }
    void didFailGetFriendsWithThisApplication(OFUser* of) override { add("players failed " + of->name()); }

    // Writes the seconds as a number and then whether a date object came with them, so a reply
    // whose seconds were read but whose timestamp was not would read "undated".
    void didGetServerTime(OFTimeStamp* t) override {
        add("time " + std::to_string(t->secondsSinceEpoch()) + (t->time() ? " dated" : " undated"));
    }
    void didFailGetServerTime() override { add("time failed"); }

    // Both lists go into one line with " / " between them. An element that landed in the wrong
    // list changes the text, just as a wrong order within a list does.
    void didDownloadAnnouncementsAppAnnouncements(NSArray* app, NSArray* dev) override {
        add("announcements " + gameSideIdsOf(app) + " / " + gameSideIdsOf(dev));
    }
    void didFailDownloadAnnouncements() override { add("announcements failed"); }
    void didGetPosts(NSArray* posts, OFAnnouncement* a) override {
        add("posts of " + a->resourceId() + ": " + gameSideIdsOf(posts));
    }
    void didFailGetPosts(OFAnnouncement* a) override { add("posts failed " + a->resourceId()); }

    void didSendChallenge(OFChallenge* c) override { add("sent " + c->challengeDescription()); }
    void didFailSendChallenge(OFChallenge* c) override { add("send failed " + c->challengeDescription()); }
    // Missing data is written as "<nil>" while present but empty data leaves nothing after "data
    // ", so the two cases stay distinct. The bytes are copied into the text, which therefore stays
    // valid after the data object is gone.
    void didDownloadChallengeData(NSData* d, OFChallenge*) override { add("data " + std::string(d ? d->view() : "<nil>")); }
    void didFailDownloadChallengeData(OFChallenge*) override { add("data failed"); }

    void didDownloadAllChallengeDefinitions(NSArray* all) override { add("definitions " + gameSideIdsOf(all)); }
    void didFailDownloadChallengeDefinitions() override { add("definitions failed"); }
    void didDownloadChallengeDefinition(OFChallengeDefinition* d) override { add("definition " + d->resourceId()); }
    void didFailDownloadChallengeDefinition() override { add("definition failed"); }

    void didCompleteChallenge(OFChallengeToUser* c) override { add("completed " + c->resourceId()); }
    void didFailCompleteChallenge(OFChallengeToUser* c) override { add("complete failed " + c->resourceId()); }
    void didRejectChallenge(OFChallengeToUser* c) override { add("rejected " + c->resourceId()); }
    void didFailRejectChallenge(OFChallengeToUser* c) override { add("reject failed " + c->resourceId()); }

    void didGetInviteDefinition(OFInviteDefinition* d) override { add("invite definition " + d->resourceId()); }
    void didFailGetInviteDefinition() override { add("invite definition failed"); }
    void didGetPrimaryInviteDefinition(OFInviteDefinition* d) override { add("primary " + d->resourceId()); }
    void didFailGetPrimaryInviteDefinition() override { add("primary failed"); }
    void didSendInvite(OFInvite* i) override { add("invited " + i->userMessage()); }
    void didFailSendInvite(OFInvite* i) override { add("invite failed " + i->userMessage()); }

    void didGetProfilePicture(UIImage* i, OFUser* u) override { add("picture of " + u->name() + " " + sizeOf(i)); }
    void didFailGetProfilePicture(OFUser* u) override { add("picture failed " + u->name()); }
    void didGetIcon(UIImage* i, OFChallengeDefinition* d) override { add("icon of " + d->resourceId() + " " + sizeOf(i)); }
    void didFailGetIcon(OFChallengeDefinition* d) override { add("icon failed " + d->resourceId()); }
    // This name is overloaded on its second parameter, once for the definition and once for the
    // invite. The texts begin with "definition icon" and "invite icon" so that a message sent to
    // the wrong overload can be seen.
    void didGetInviteIcon(UIImage* i, OFInviteDefinition* d) override {
        add("definition icon of " + d->resourceId() + " " + sizeOf(i));
    }
    void didFailGetInviteIcon(OFInviteDefinition* d) override { add("definition icon failed " + d->resourceId()); }
    void didGetInviteIcon(UIImage* i, OFInvite* v) override { add("invite icon of " + v->resourceId() + " " + sizeOf(i)); }
    void didFailGetInviteIcon(OFInvite* v) override { add("invite icon failed " + v->resourceId()); }
    // Width and height are cut to whole numbers, so a 3 by 2 picture reads "3x2". A null image
    // gives "<nil>", which keeps a success message without a picture from crashing the recorder.
    static std::string sizeOf(UIImage* i) {
        return i ? std::to_string(int(i->size().width)) + "x" + std::to_string(int(i->size().height)) : "<nil>";
    }

    // Each handler ends here, and events are appended and not removed. The fixture depends on
    // that, because it remembers its place in the list as a plain count.
    void add(const std::string& e) { events.push_back(e); }
    std::vector<std::string> events;
};

class GameSideTest : public ServiceFixture {
protected:
    // The base fixture is set up first, then the services, then the recorder is made the delegate
    // of the eight classes. The call record is cleared last, so whatever the set-up itself put
    // there does not count against a test that expects it to be empty.
    void SetUp() override {
        ServiceFixture::SetUp();
        // The braced list works as a loop range because the entries share one function pointer
        // type. A service whose initializer has another signature cannot simply be added here and
        // needs a call of its own.
        for (auto init : {&OFUserService::initializeService, &OFFriendsService::initializeService,
                          &OFTimeStampService::initializeService, &OFAnnouncementService::initializeService,
                          &OFForumService::initializeService, &OFChallengeService::initializeService,
                          &OFChallengeDefinitionService::initializeService, &OFInviteService::initializeService})
            init();
        OFUser::setDelegate(&rec);
        OFTimeStamp::setDelegate(&rec);
        OFAnnouncement::setDelegate(&rec);
        OFChallenge::setDelegate(&rec);
        OFChallengeDefinition::setDelegate(&rec);
        OFChallengeToUser::setDelegate(&rec);
        OFInviteDefinition::setDelegate(&rec);
        OFInvite::setDelegate(&rec);
        OFClientCallRecord::clear();
    }
    // Undoes the set-up from the outside in: delegates, then services, then the base fixture. The
    // delegates are class-wide pointers to a member of this fixture, so one left set would point
    // at a destroyed recorder once the test object is gone.
    void TearDown() override {
        OFUser::setDelegate(nullptr);
        OFTimeStamp::setDelegate(nullptr);
        OFAnnouncement::setDelegate(nullptr);
        OFChallenge::setDelegate(nullptr);
        OFChallengeDefinition::setDelegate(nullptr);
        OFChallengeToUser::setDelegate(nullptr);
        OFInviteDefinition::setDelegate(nullptr);
        OFInvite::setDelegate(nullptr);
        // Must name the same services as the loop in SetUp. One added there and forgotten here
        // would stay up after the test.
        for (auto down : {&OFUserService::shutdownService, &OFFriendsService::shutdownService,
                          &OFTimeStampService::shutdownService, &OFAnnouncementService::shutdownService,
                          &OFForumService::shutdownService, &OFChallengeService::shutdownService,
                          &OFChallengeDefinitionService::shutdownService, &OFInviteService::shutdownService})
            down();
        OFClientCallRecord::clear();
        ServiceFixture::TearDown();
    }
    // Waits for `n` more delegate messages than seen so far and a little
    // longer, so that a stray second message would show.
    std::vector<std::string> next(std::size_t n) {
        // The target counts from what was already handed out, not from the moment of the call.
        // With seen_ at 4, next(1) waits for a fifth event, and is satisfied at once if that one
        // came before the call, as it does for local refusals.
        std::size_t want = seen_ + n;
        EXPECT_TRUE(spinUntil([&] { return rec.events.size() >= want; }));
        spinFor(0.05);
        // Takes everything after the old position, not just n entries. A stray message makes the
        // result longer than expected and a timeout makes it shorter, so the caller's comparison
        // of the whole vector fails in both cases.
        std::vector<std::string> got(rec.events.begin() + static_cast<long>(std::min(seen_, rec.events.size())),
                                     rec.events.end());
        // Moves past strays too, so one surplus message spoils a single comparison and does not
        // shift the later ones.
        seen_ = rec.events.size();
        return got;
    }
    // The handler runs when a request arrives, long after this call has returned, so it captures
    // the body and status by value. Tests call this again for the same path to change the answer
    // halfway through.
    void answer(const std::string& method, const std::string& path, const std::string& body, int status = 200) {
        server_.route(method, path, [body, status](const auto&, const auto&) { return Reply{status, body}; });
    }
    // The fault wins over a route set for the same path, so a test can first let a path succeed
    // and then make it fail. It stays in force for later requests until the faults are cleared or
    // another fault is set for that path.
    void failing(const std::string& path) {
        SocialTestServer::Fault down;
        down.status = 500;
        server_.setFault(path, down);
    }

    // One recorder serves all the delegate interfaces, which puts the messages of different
    // classes into a single sequence. A message from an unexpected class is thus noticed as well.
    GameSideRecorder rec;
    // Number of recorded events already returned by next(). When rec.events.size() still equals it
    // after a wait, nothing was reported in the meantime; the tests for silent cases rely on this.
    std::size_t seen_ = 0;
};

// The id and name are inserted without escaping, so they must be free of characters that have a
// meaning in XML.
std::string gameSideUserXml(const char* id, const char* name) {
    return std::string("<user><id>") + id + "</id><name>" + name + "</name></user>";
}

TEST_F(GameSideTest, UsersAndFriendsReachTheUserDelegate) {
    // Lookups of other players go to the server only when the client runs
    // and is bootstrapped.
    FreshClientHome::start();
    // SetUp has already run by the time the client is started here, so the provider and the two
    // services this test uses are put in place again for the started client.
    OFService::setProviderForActions(provider_);
    OFUserService::initializeService();
    OFFriendsService::initializeService();
    OFUser* me = NSCreate<OFUser>();
    me->setResourceId("1");
    me->setName("Ann");
    VuzoVedev::setLocalUser(me);
    VuzoVedev::setSuccessfullyBootstrapped(true);
    // Stops the test at once when the client is not online, because the lookups below would then
    // not reach the server and each would fail for a reason that has nothing to do with its own
    // case.
    ASSERT_TRUE(VuzoVedev::isOnline());
    // Drops the requests made while the client started, so that the checks on the log below see
    // just the ones this test causes.
    server_.clearLog();
    // The three ids cover the three outcomes: 2 is found, 3 gets a successful reply with an empty
    // list, and 4 gets a server error. The delegate hears the same failure message for the last
    // two.
    answer("GET", "/users/2/", SocialTestServer::list("users", {gameSideUserXml("2", "Bob")}));
    answer("GET", "/users/3/", SocialTestServer::list("users", {}));
    failing("/users/4/");
    EXPECT_TRUE(OFUser::getUser("2"));
    EXPECT_EQ(next(1), (std::vector<std::string>{"user Bob"}));
    // A null handle here means that no request was needed, not that the lookup failed: the
    // delegate still receives the user. Code that treats a null return as an error would be wrong
    // for the local player.
    EXPECT_EQ(OFUser::getUser("1"), nullptr) << "the signed-in player needs no request";
    EXPECT_EQ(next(1), (std::vector<std::string>{"user Ann"}));
    EXPECT_TRUE(server_.requestsTo("/users/1/").empty());
    OFUser::getUser("3");
    EXPECT_EQ(next(1), (std::vector<std::string>{"user failed"})) << "a reply without a user";
    OFUser::getUser("4");
    EXPECT_EQ(next(1), (std::vector<std::string>{"user failed"}));

    // Friends: sectioned, the online section's players listed once.
    server_.route("GET", "/users.xml", [](const SocialTestServer::LoggedRequest& r, const std::string&) {
        if (r.param("user_id") == "9") return Reply{500, "<error/>"};
        return Reply{200, SocialTestServer::resourceSections(
                              {{"Online Now", "online", {gameSideUserXml("3", "Cat")}, ""},
                               {"C", "c", {gameSideUserXml("3", "Cat"), gameSideUserXml("5", "Cy")}, ""}})};
    });
    OFUser* bob = NSCreate<OFUser>();
    bob->setResourceId("2");
    bob->setName("Bob");
    // Both requests go out before either answer is awaited, so the replies may come in any order.
    // The messages are therefore sorted before comparison, which puts "friends of" ahead of
    // "players of".
    EXPECT_TRUE(bob->getFriends());
    EXPECT_TRUE(bob->getFriendsWithThisApplication());
    auto got = next(2);
    std::sort(got.begin(), got.end());
    // The reply carries three entries, Cat under "online" and again under "C", and Cy under "C".
    // Two players remain once the repeated Cat is dropped, both in the names and in the count.
    EXPECT_EQ(got, (std::vector<std::string>{"friends of Bob: Cat,Cy", "players of Bob: 2"}));
    auto log = server_.requestsTo("/users.xml");
    ASSERT_EQ(log.size(), 2u);
    for (auto& r : log) {
        EXPECT_EQ(r.param("user_id"), "2");
        EXPECT_EQ(r.param("full_alphabetical_list"), "1");
    }
    // Just one of the two requests is expected to carry this parameter, and the log does not tell
    // which came first. The check reads it from the first entry if it is there and from the second
    // otherwise.
    EXPECT_EQ(log[0].hasParam("with_client_application") ? log[0].param("with_client_application")
                                                          : log[1].param("with_client_application"),
              "app-7");

    // The id 9 is the one the route above answers with status 500, so both kinds of friend request
    // fail for this user while the route stays in place.
    OFUser* nobody = NSCreate<OFUser>();
    nobody->setResourceId("9");
    nobody->setName("Nine");
    nobody->getFriends();
    nobody->getFriendsWithThisApplication();
    got = next(2);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"friends failed Nine", "players failed Nine"}));
    // Down again while its bundle and server are still there.
    VuzoVedev::shutdown();
}

TEST_F(GameSideTest, ServerTimeReachesItsDelegate) {
    // Both elements describe the same moment: the start of 2026 is 1767225600 seconds, 346 days
    // later is 1797120000, and one hour more gives 1797123600. The expected text shows that both
    // were read.
    answer("GET", "/server_timestamp",
           SocialTestServer::list("server_timestamps", {"<server_timestamp><timestamp>2026-12-13T01:00:00Z</timestamp>"
                                                        "<seconds_since_epoch>1797123600</seconds_since_epoch>"
                                                        "</server_timestamp>"}));
    EXPECT_TRUE(OFTimeStamp::getServerTime());
    EXPECT_EQ(next(1), (std::vector<std::string>{"time 1797123600 dated"}));
    answer("GET", "/server_timestamp", SocialTestServer::list("server_timestamps", {}));
    OFTimeStamp::getServerTime();
    EXPECT_EQ(next(1), (std::vector<std::string>{"time failed"})) << "no time in the reply";
    failing("/server_timestamp");
    OFTimeStamp::getServerTime();
    EXPECT_EQ(next(1), (std::vector<std::string>{"time failed"}));

    // Clearing the delegate cancels what runs.
    server_.clearFaults();
    // The answer waits until the delegate is gone.
    SocialTestServer::Fault held;
    // A held request reaches the server but gets no answer until it is released, which leaves time
    // to clear the delegate while the request is surely still running.
    held.hold = true;
    server_.setFault("/server_timestamp", held);
    // The log already contains the requests made earlier in this test, so the wait further down is
    // for one more than this count and not for a fixed number.
    const std::size_t asked = server_.requestsTo("/server_timestamp").size();
    Ref<OFRequestHandle> handle(OFTimeStamp::getServerTime());
    ASSERT_TRUE(handle);
    // Clearing the delegate before the request has arrived would test the cancelling of something
    // unsent. Waiting for the held count makes sure that a request under way is cancelled.
    ASSERT_TRUE(spinUntil([&] { return server_.heldCount("/server_timestamp") == 1; }));
    OFTimeStamp::setDelegate(nullptr);
    EXPECT_EQ(handle->request(), nullptr);
    // The recorder is put back before the answer is released. Without it a late answer would have
    // nobody to report to, and the silence checked below would prove nothing.
    OFTimeStamp::setDelegate(&rec);
    server_.releaseHeld("/server_timestamp");
    ASSERT_TRUE(server_.waitForRequests("/server_timestamp", asked + 1));
    // No message is expected, so there is no event to wait for; a fixed time has to pass before
    // the unchanged count means anything.
    spinFor(0.8);
    EXPECT_EQ(rec.events.size(), seen_);
}

TEST_F(GameSideTest, AnnouncementsArriveSortedAsAskedAndPostsWithoutTheFirst) {
    auto announcement = [](const char* id, const char* created, const char* updated) {
        return std::string("<discussion><id>") + id + "</id><created_at>" + created + "</created_at><updated_at>" +
               updated + "</updated_at></discussion>";
    };
    // The dates are chosen so that the orders differ. Newest created first gives a2 (March), a3
    // (February), a1 (January); newest updated first gives a3 (June), a1 (May), a2 (April); the
    // reply itself has a1, a2, a3. For the second section d2 is the newer one by both dates.
    const std::string twoSections = SocialTestServer::resourceSections({
        {"Game", "game", {announcement("a1", "2026-01-01T00:00:00Z", "2026-05-01T00:00:00Z"),
                          announcement("a2", "2026-03-01T00:00:00Z", "2026-04-01T00:00:00Z"),
                          announcement("a3", "2026-02-01T00:00:00Z", "2026-06-01T00:00:00Z")}, ""},
        {"Developer", "dev", {announcement("d1", "2025-01-01T00:00:00Z", "2025-01-01T00:00:00Z"),
                              announcement("d2", "2025-02-01T00:00:00Z", "2025-01-02T00:00:00Z")}, ""},
    });
    const std::string path = "/client_applications/app-7/forums/announcements.xml";
    answer("GET", path, twoSections);
    struct Case {
        int sortType;
        std::string expected;
    };
    // The last case passes a sort type that matches neither order and expects both lists as the
    // server sent them, so an unknown value is neither an error nor a fallback to one of the two
    // sorts.
    for (const Case& c : {Case{kAnnouncementSortByCreationDate, "announcements a2,a3,a1 / d2,d1"},
                          Case{kAnnouncementSortByUpdateDate, "announcements a3,a1,a2 / d2,d1"},
                          Case{7, "announcements a1,a2,a3 / d1,d2"}}) {
        SCOPED_TRACE(c.sortType);
        EXPECT_TRUE(OFAnnouncement::downloadAnnouncementsAndSortBy(c.sortType));
        EXPECT_EQ(next(1), (std::vector<std::string>{c.expected}));
    }
    // One section: neither success nor failure.
    answer("GET", path, SocialTestServer::resourceSections({{"Game", "game", {announcement("a1", "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z")}, ""}}));
    OFAnnouncement::downloadAnnouncementsAndSortBy(0);
    // The fourth request is this one, after the three of the loop. As no delegate message will
    // come, the test waits for the request itself and then for a while longer before it compares
    // the count.
    ASSERT_TRUE(server_.waitForRequests(path, 4));
    spinFor(0.3);
    EXPECT_EQ(rec.events.size(), seen_);
    failing(path);
    OFAnnouncement::downloadAnnouncementsAndSortBy(0);
    EXPECT_EQ(next(1), (std::vector<std::string>{"announcements failed"}));

    auto post = [](const char* id) { return std::string("<post><id>") + id + "</id><body>b</body></post>"; };
    answer("GET", "/discussions/a1/posts.xml", SocialTestServer::list("posts", {post("p1"), post("p2"), post("p3")}));
    answer("GET", "/discussions/a2/posts.xml", SocialTestServer::list("posts", {post("p1")}));
    answer("GET", "/discussions/a3/posts.xml", SocialTestServer::list("posts", {}));
    // Three sizes of reply: p1, p2, p3 lose the first and leave p2, p3; a lone p1 leaves an empty
    // list, which is still a success; a reply with no post at all is a failure.
    for (const char* id : {"a1", "a2", "a3"}) {
        OFAnnouncement* a = NSCreate<OFAnnouncement>();
        a->setResourceId(id);
        EXPECT_TRUE(a->getPosts());
        // The result is dropped, but the wait is needed: each answer arrives before the next
        // request starts, so the last three events are in the order a1, a2, a3 when they are
        // compared together.
        next(1);
    }
    EXPECT_EQ(std::vector<std::string>(rec.events.end() - 3, rec.events.end()),
              (std::vector<std::string>{"posts of a1: p2,p3", "posts of a2: ", "posts failed a3"}));
    EXPECT_EQ(server_.requestsTo("/discussions/a1/posts.xml")[0].param("page"), "1");
}

TEST_F(GameSideTest, ChallengesAreSentFetchedAnsweredAndShown) {
    OFChallengeDefinition* def = NSCreate<OFChallengeDefinition>();
    def->setResourceId("d1");
    Ref<OFChallenge> challenge =
        NSMakeAutoreleased<OFChallenge>([&](OFChallenge* c) { return c->initWithDefinition(def, "Beat 300", NSData::dataWithBytes("run", 3)); });
    challenge->setUserMessage("go");
    OFChallengeToUser* answered = NSCreate<OFChallengeToUser>();
    answered->setResourceId("cu0");
    // The second argument is the received challenge that this one answers; its id must turn up
    // among the sent parameters. Passing null, as further down, sends a challenge that answers
    // none.
    EXPECT_TRUE(challenge->sendChallenge({"2", "3"}, answered));
    EXPECT_EQ(next(1), (std::vector<std::string>{"sent Beat 300"}));
    ASSERT_EQ(server_.challengesSent().size(), 1u);
    P sent = server_.challengesSent()[0];
    // Looks for a whole key and value pair, because a key may occur more than once:
    // challenge_user_ids[] is sent once for each recipient, and a search by key alone would find
    // just the first.
    auto has = [&](const std::string& k, const std::string& v) {
        return std::find(sent.begin(), sent.end(), std::make_pair(k, v)) != sent.end();
    };
    EXPECT_TRUE(has("challenge_definition_id", "d1"));
    EXPECT_TRUE(has("challenge_response_to_challenge_id", "cu0"));
    EXPECT_TRUE(has("challenge_user_message", "go"));
    EXPECT_TRUE(has("challenge_user_ids[]", "2") && has("challenge_user_ids[]", "3"));

    // Without a definition: a failure at once, no request.
    Ref<OFChallenge> loose = NSCreate<OFChallenge>();
    loose->setChallengeDescription("loose");
    // The refusal shows twice, as a null handle and as a failure message to the delegate, so a
    // caller that handles both would handle it twice.
    EXPECT_EQ(loose->sendChallenge({"2"}, nullptr), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"send failed loose"}));
    failing("/challenges.xml");
    challenge->sendChallenge({"2"}, nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"send failed Beat 300"}));
    // The two are the first successful send and the one answered with the server error.
    EXPECT_EQ(server_.requestsTo("/challenges.xml").size(), 2u) << "none for the challenge without a definition";

    // The game data, stored compressed, comes back as it was; a missing one fails.
    const std::string data(2000, 'g');
    NSData* stored = OFCompressableData::serializedDataFromData(NSData::dataWithBytes(data.data(), data.size()));
    // Makes sure that the stored object really begins with the marker of the serialized form. If
    // plain bytes were stored, getting the same data back would say nothing about unpacking it.
    ASSERT_EQ(std::string(stored->view().substr(0, 8)), "ZARIRAR0");
    BlobStoreTestServer store;
    store.putObject("c1.blob", std::string(stored->view()));
    challenge->setDataUrl(store.objectUrl("c1.blob"));
    EXPECT_TRUE(challenge->downloadChallengeData());
    EXPECT_EQ(next(1), (std::vector<std::string>{"data " + data}));
    // The store holds no object of this name, so the download starts and then fails at the server.
    challenge->setDataUrl(store.objectUrl("missing.blob"));
    challenge->downloadChallengeData();
    EXPECT_EQ(next(1), (std::vector<std::string>{"data failed"}));
    challenge->setDataUrl("");
    EXPECT_EQ(challenge->downloadChallengeData(), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"data failed"}));

    // The send screen is the screens' library's to open (test_social_ui);
    // without it nothing is recorded in its place.
    challenge->displayAndSendChallenge();
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
}

TEST_F(GameSideTest, ReceivedChallengesCompleteRejectAndShowTheirOutcome) {
    OFChallengeDefinition* def = NSCreate<OFChallengeDefinition>();
    def->setResourceId("d1");
    OFChallenge* ch = NSCreate<OFChallenge>();
    ch->setChallengeDefinition(def);
    OFChallengeToUser* cu = NSCreate<OFChallengeToUser>();
    cu->setResourceId("cu1");
    cu->setChallenge(ch);
    // The placeholder is left in the text on purpose of the checks below: it must be sent to the
    // server and written to the file unchanged, not filled in on the way.
    cu->setResultDescription("%@ won");

    // Showing before a result, or completing with none, is refused.
    cu->displayCompletionWithData(nullptr, "again");
    EXPECT_EQ(cu->completeWithResult(kChallengeIncomplete), nullptr);
    // Nothing should happen, so the test lets time pass before it looks; a request sent in error
    // would not be in the log at once. The three checks cover screens, requests and delegate
    // messages.
    spinFor(0.2);
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    EXPECT_TRUE(server_.requestLog().empty());
    EXPECT_TRUE(rec.events.empty());

    EXPECT_TRUE(cu->completeWithResult(kChallengeResultRecipientWon));
    EXPECT_EQ(next(1), (std::vector<std::string>{"completed cu1"}));
    EXPECT_EQ(server_.challengeResults().at("cu1"), "win");
    EXPECT_EQ(server_.requestsTo("/challenges_users/cu1/update.xml")[0].param("challenges_user[result_text]"), "%@ won");

    // This one has no challenge and no definition attached, and it can still be rejected and
    // completed: the id is enough for the update request.
    OFChallengeToUser* other = NSCreate<OFChallengeToUser>();
    other->setResourceId("cu2");
    EXPECT_TRUE(other->reject());
    EXPECT_EQ(next(1), (std::vector<std::string>{"rejected cu2"}));
    EXPECT_EQ(server_.challengeResults().at("cu2"), "ignored");
    failing("/challenges_users/cu2/update.xml");
    // Rejecting and completing use the same path, so one fault fails both. They run at the same
    // time, hence the sorting before the comparison.
    other->reject();
    other->completeWithResult(kChallengeResultTie);
    auto got = next(2);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"complete failed cu2", "reject failed cu2"}));

    // Showing the outcome marks the record completed (a multi-attempt one
    // only when won); the screens themselves are test_social_ui's.
    struct Case {
        bool multiAttempt;
        int result;
        bool completed;
    };
    // A single-attempt challenge that is won ends completed, a multi-attempt one that is lost
    // stays open for another try, and a multi-attempt one that is won is completed.
    for (const Case& c : {Case{false, kChallengeResultRecipientWon, true},
                          Case{true, kChallengeResultRecipientLost, false},
                          Case{true, kChallengeResultRecipientWon, true}}) {
        SCOPED_TRACE(std::to_string(c.multiAttempt) + std::to_string(c.result));
        OFClientCallRecord::clear();
        def->setMultiAttempt(c.multiAttempt);
        cu->setResult(c.result);
        // Starts from the opposite of the expected value, so the check passes only if the call
        // writes the flag. In the lost multi-attempt case it starts as true and must be set back
        // to false.
        cu->setIsCompleted(!c.completed);
        cu->displayCompletionWithData(NSData::dataWithBytes("best", 4), "again");
        EXPECT_EQ(cu->isCompleted(), c.completed);
        EXPECT_TRUE(OFClientCallRecord::calls().empty());
    }

    // Kept in a file between runs.
    ScratchDir dir;
    // Stops here when the file could not be written, as reading it back would then fail for the
    // wrong reason.
    ASSERT_TRUE(cu->writeToFile(dir.file("cu.xml")));
    OFChallengeToUser* back = OFChallengeToUser::readFromFile(dir.file("cu.xml"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->resourceId(), "cu1");
    EXPECT_EQ(back->resultDescription(), "%@ won");
    // A file that does not exist gives null and not an empty object, so the result has to be
    // checked before use.
    EXPECT_EQ(OFChallengeToUser::readFromFile(dir.file("none.xml")), nullptr);
}

TEST_F(GameSideTest, ChallengeDefinitionsArriveOrFailWhenNoneCame) {
    auto definition = [](const char* id) {
        return std::string("<challenge_definition><id>") + id + "</id><name>N</name></challenge_definition>";
    };
    // A lookup by id is answered in the same list form as the full download, with one entry. An
    // empty list with a good status is how the server says that d9 was not found.
    answer("GET", "/challenge_definitions.xml", SocialTestServer::list("challenge_definitions", {definition("d1"), definition("d2")}));
    answer("GET", "/challenge_definitions/d1.xml", SocialTestServer::list("challenge_definitions", {definition("d1")}));
    answer("GET", "/challenge_definitions/d9.xml", SocialTestServer::list("challenge_definitions", {}));
    EXPECT_TRUE(OFChallengeDefinition::downloadAllChallengeDefinitions());
    EXPECT_EQ(next(1), (std::vector<std::string>{"definitions d1,d2"}));
    EXPECT_TRUE(OFChallengeDefinition::downloadChallengeDefinitionWithId("d1"));
    EXPECT_EQ(next(1), (std::vector<std::string>{"definition d1"}));
    OFChallengeDefinition::downloadChallengeDefinitionWithId("d9");
    EXPECT_EQ(next(1), (std::vector<std::string>{"definition failed"}));
    EXPECT_EQ(OFChallengeDefinition::downloadChallengeDefinitionWithId(""), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"definition failed"}));
    // Replaces the first answer for this path. An empty list counts as a failure here too, so a
    // game without definitions hears "failed" and not an empty success.
    answer("GET", "/challenge_definitions.xml", SocialTestServer::list("challenge_definitions", {}));
    OFChallengeDefinition::downloadAllChallengeDefinitions();
    EXPECT_EQ(next(1), (std::vector<std::string>{"definitions failed"}));
    EXPECT_TRUE(server_.requestsTo("/challenge_definitions/.xml").empty());
}

// The screens' library stands in: only the invitation flow is asked for.
struct InviteFlowScreens : OFDashboardScreens {
    // Keeps one entry for each time the flow is opened, in order, so a test can check both what
    // was opened and how often.
    std::vector<std::string> inviteFlows;
    bool openInviteFlowAsModal(const std::string& id) override {
        inviteFlows.push_back(id);
        return true;
    }
    void showGameProfile(const std::string&) override {}
    void prepareGameProfilePush(UINavigationController*, UIViewController*) override {}
    void showController(UIViewController*, UIViewController*) override {}
    void hideController(UIViewController*) override {}
    void setTransitions(UIViewController*, const std::string&, const std::string&) override {}
    void cleanupSubviews(UIViewController*) override {}
    UIViewController* contentController(UIViewController*) override { return nullptr; }
    UIViewController* modalController(UIViewController*) override { return nullptr; }
    UIView* bgDropShadow(UIViewController*) override { return nullptr; }
    bool isTabbedDashboard(UIViewController*) override { return false; }
    std::string defaultTab(UIViewController*) override { return ""; }
    std::string offlineTab(UIViewController*) override { return ""; }
    UINavigationController* showTab(UIViewController*, const std::string&) override { return nullptr; }
    UINavigationController* selectedNavigationController(UIViewController*) override { return nullptr; }
    void setOnlineMode(UIViewController*) override {}
    void setOfflineMode(UIViewController*) override {}
    void showTabAtRoot(UIViewController*, const std::string&) override {}
    void refreshGameProfile(UIViewController*) override {}
    void reloadInactiveTabs(UIViewController*) override {}
    UIViewController* deadEndError(const std::string&, bool) override { return nullptr; }
    UIViewController* maintenanceNotice(const NSData*) override { return nullptr; }
    bool isErrorScreen(UIViewController*) override { return false; }
};

TEST_F(GameSideTest, InvitationsFromDefinitionsOnly) {
    InviteFlowScreens screens;
    // Puts the earlier screens back when the test ends, also when an ASSERT leaves it early. It is
    // declared after the local screens and so destroyed before them, which means that the
    // installed pointer never outlives the object it points to.
    struct Restore {
        OFDashboardScreens* previous;
        ~Restore() { OFDashboardScreens::install(previous); }
    } restore{OFDashboardScreens::installed()};
    OFDashboardScreens::install(&screens);
    auto definition = [](const char* id) {
        return std::string("<invite_definition><id>") + id +
               "</id><invite_identifier>friends</invite_identifier><suggested_sender_message>Join me</suggested_sender_message></invite_definition>";
    };
    answer("GET", "/invite_definitions/friends.xml", SocialTestServer::list("invite_definitions", {definition("i1")}));
    answer("GET", "/invite_definitions/primary", SocialTestServer::list("invite_definitions", {}));
    answer("POST", "/invites.xml", "");
    EXPECT_TRUE(OFInviteDefinition::getInviteDefinition("friends"));
    EXPECT_EQ(next(1), (std::vector<std::string>{"invite definition i1"}));
    EXPECT_TRUE(OFInviteDefinition::getPrimaryInviteDefinition());
    EXPECT_EQ(next(1), (std::vector<std::string>{"primary failed"})) << "a reply without a definition";
    failing("/invite_definitions/friends.xml");
    OFInviteDefinition::getInviteDefinition("friends");
    EXPECT_EQ(next(1), (std::vector<std::string>{"invite definition failed"}));

    OFInviteDefinition* def = NSCreate<OFInviteDefinition>();
    def->setResourceId("i1");
    def->setInviteIdentifier("friends");
    def->setSuggestedSenderMessage("Join me");
    // No message is set on the invite itself. The later "invited Join me" shows that it was taken
    // over from the suggested message of the definition.
    Ref<OFInvite> invite = NSMakeAutoreleased<OFInvite>([&](OFInvite* i) { return i->initWithInviteDefinition(def); });
    OFUser* bob = NSCreate<OFUser>();
    bob->setResourceId("2");
    // This contact has both a number and an e-mail address, to show which of the two is used when
    // there is a choice.
    OFDeviceContact* both = NSCreate<OFDeviceContact>();
    both->setNumber("555");
    both->setEmail("x@example.com");
    EXPECT_TRUE(invite->sendInviteToUsers(NSArray::arrayWithObjects({bob, both})));
    EXPECT_EQ(next(1), (std::vector<std::string>{"invited Join me"}));
    auto log = server_.requestsTo("/invites.xml");
    ASSERT_EQ(log.size(), 1u);
    // Compares the whole list, so an extra parameter would fail the test. The user goes out by id
    // under receivers and the contact by number under sms_receivers; the e-mail address is not
    // sent.
    EXPECT_EQ(ownParameters(log[0]), (P{{"key", "i1"},
                                         {"invite[sender_message]", "Join me"},
                                         {"invite[receivers][]", "2"},
                                         {"invite[sms_receivers][]", "555"}}));
    // The game's invite screen is the screens' invitation flow for the definition.
    invite->displayAndSendInviteScreen();
    // The flow is opened with the identifier of the definition, "friends", and not with its
    // resource id "i1", which is what the send request uses as its key.
    EXPECT_EQ(screens.inviteFlows, (std::vector<std::string>{"friends"}));
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    failing("/invites.xml");
    invite->sendInviteToUsers(NSArray::arrayWithObject(bob));
    EXPECT_EQ(next(1), (std::vector<std::string>{"invite failed Join me"}));

    // One from a server reply has no definition: it neither sends nor opens anything.
    OFClientCallRecord::clear();
    Ref<OFInvite> received = NSCreate<OFInvite>();
    received->setUserMessage("hi");
    EXPECT_EQ(received->sendInviteToUsers(NSArray::arrayWithObject(bob)), nullptr);
    received->displayAndSendInviteScreen();
    spinFor(0.2);
    // Still the two requests from above, the successful one and the failed one.
    EXPECT_EQ(server_.requestsTo("/invites.xml").size(), 2u);
    EXPECT_TRUE(OFClientCallRecord::calls().empty());
    EXPECT_EQ(screens.inviteFlows.size(), 1u);
    // Unlike a challenge without a definition, which reports a failure, an invite without one is
    // refused without a word to the delegate. The null handle is the only sign the caller gets.
    EXPECT_EQ(rec.events.size(), seen_);
}

TEST_F(GameSideTest, PicturesAndIconsReachTheDelegateWithTheirObject) {
    BlobStoreTestServer images;
    // Width and height differ, so a size read the wrong way round would show as 2x3.
    images.putObject("face.png", pngBytes(3, 2));
    images.putObject("icon.png", pngBytes(5, 5));
    images.putObject("junk.png", "this is not a picture");

    OFUser* bob = NSCreate<OFUser>();
    bob->setName("Bob");
    bob->setProfilePictureUrl(images.objectUrl("face.png"));
    EXPECT_TRUE(bob->getProfilePicture());
    EXPECT_EQ(next(1), (std::vector<std::string>{"picture of Bob 3x2"}));
    EXPECT_EQ(images.downloads(), 1);
    // No picture URL is set, so there is nothing to fetch: the handle is null, and the delegate
    // still hears the failure together with the user it belongs to.
    OFUser* faceless = NSCreate<OFUser>();
    faceless->setName("Nobody");
    EXPECT_EQ(faceless->getProfilePicture(), nullptr);
    EXPECT_EQ(next(1), (std::vector<std::string>{"picture failed Nobody"}));

    OFChallengeDefinition* def = NSCreate<OFChallengeDefinition>();
    def->setResourceId("d1");
    // The download itself succeeds here and the failure comes from decoding the bytes. The same
    // definition then gets a good URL and succeeds, so an earlier failure does not stick to the
    // object.
    def->setIconUrl(images.objectUrl("junk.png"));
    def->getIcon();
    EXPECT_EQ(next(1), (std::vector<std::string>{"icon failed d1"})) << "bytes that are no picture";
    def->setIconUrl(images.objectUrl("icon.png"));
    def->getIcon();
    EXPECT_EQ(next(1), (std::vector<std::string>{"icon of d1 5x5"}));

    OFInviteDefinition* inviteDef = NSCreate<OFInviteDefinition>();
    inviteDef->setResourceId("i1");
    inviteDef->setInviteIconURL(images.objectUrl("missing.png"));
    inviteDef->getInviteIcon();
    EXPECT_EQ(next(1), (std::vector<std::string>{"definition icon failed i1"}));
    // The icon comes from the URL set on the invite, with no definition needed. Its id is in the
    // expected text, which shows that the overload for invites was called with the right object.
    OFInvite* invite = NSCreate<OFInvite>();
    invite->setResourceId("v1");
    invite->setInviteIconURL(images.objectUrl("icon.png"));
    invite->getInviteIcon();
    EXPECT_EQ(next(1), (std::vector<std::string>{"invite icon of v1 5x5"}));
}

}  // namespace
