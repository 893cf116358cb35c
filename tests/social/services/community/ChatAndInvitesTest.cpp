// Chat rooms and invitations against the loopback server: their requests,
// the last room kept for 10 s, and who an invitation reaches.
#include <chrono>

#include "AddressBook/ABAddressBook.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "OFChatMessage.h"
#include "OFChatMessageService.h"
#include "OFChatRoomDefinition.h"
#include "OFChatRoomDefinitionService.h"
#include "OFChatRoomInstance.h"
#include "OFChatRoomInstanceService.h"
#include "OFDeviceContact.h"
#include "OFInvite.h"
#include "OFInviteDefinition.h"
#include "OFInviteService.h"
#include "OFXmlElement.h"
#include "ServiceFixture.h"

namespace {

using P = SocialTestServer::Params;

// The id goes into both the id and the name, and the head count is fixed at 3 of 50, so room("r5",
// "application_room") gives a room r5 named "Room r5" whose numbers the last-room test reads back.
// Nothing is escaped: pass ids and types that are plain XML text.
std::string room(const char* id, const char* type) {
    return std::string("<chat_room_instance><id>") + id + "</id><room_name>Room " + id + "</room_name><room_type>" +
           type + "</room_type><num_users_in_room>3</num_users_in_room><max_num_users_in_room>50</max_num_users_in_room>"
           "</chat_room_instance>";
}

// The four services live inside the base fixture's lifetime: started after its SetUp, shut down
// before its TearDown. The tests share one caller, caller_, and one server, server_, whose request
// log grows through a test unless it is cleared, so the counts below are totals since the test
// began.
class ChatAndInvitesTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        OFChatMessageService::initializeService();
        OFChatRoomDefinitionService::initializeService();
        OFChatRoomInstanceService::initializeService();
        OFInviteService::initializeService();
        // A join is answered with an empty list. The room cached afterwards must therefore be the
        // object the caller passed in, since the reply carries none.
        server_.route("GET", "/chat_room_instances/join", [](const auto&, const auto&) {
            return SocialTestServer::Reply{200, "<resources/>"};
        });
    }
    void TearDown() override {
        // The clock source and the address book are process-wide. Left as they are, a later test
        // would see shifted time or this test's people.
        NSClock::setMonotonicSource(nullptr);
        ABAddressBook::removeAllPeople();
        OFChatMessageService::shutdownService();
        OFChatRoomDefinitionService::shutdownService();
        OFChatRoomInstanceService::shutdownService();
        OFInviteService::shutdownService();
        ServiceFixture::TearDown();
    }
    // Moves the monotonic clock forward from the real one.
    void skipSeconds(double seconds) {
        // The offset adds up over calls: skips of 9.5, 1.0 and 10.0 put the clock 9.5, then 10.5,
        // then 20.5 seconds ahead of the real one.
        skipped_ += seconds;
        // The lambda stays installed after this call, so it takes a copy of the total and no
        // pointer to the fixture.
        double skipped = skipped_;
        NSClock::setMonotonicSource([skipped] {
            using namespace std::chrono;
            // The real clock is read at each call, so time keeps running between skips instead of
            // standing still at the skipped value.
            return duration<double>(steady_clock::now().time_since_epoch()).count() + skipped;
        });
    }
    // Returns null both when the load succeeds without a room and when the result is of another
    // class. The pointer is not owned: the caller object that held the result goes when this
    // method returns, so the room must be held elsewhere, as by the service that caches it.
    OFChatRoomInstance* loadLastRoom() {
        Ref<ServiceCaller> c = NSCreate<ServiceCaller>();
        OFChatRoomInstanceService::loadLastRoomJoined(c->onSuccess(), c->onFailure());
        // Success and failure both end the wait. A failed load is thus reported by the next check
        // instead of running into the timeout.
        EXPECT_TRUE(spinUntil([&] { return c->ended() > 0; }));
        EXPECT_EQ(c->successes, 1);
        return dynamic_cast<OFChatRoomInstance*>(c->last.get());
    }
    // Seconds skipped so far. The framework builds a new fixture for each test, so every test
    // starts again from 0.
    double skipped_ = 0;
};

// A row gives a name, the call, then the method, path and parameters the server should receive.
// Two things are easy to miss: the page 7 of the first row has no counterpart among its expected
// parameters, and the index row expects all four include flags as 1.
TEST_F(ChatAndInvitesTest, ChatAndInviteRequests) {
    // Only the id is set, as that is what the request needs: it comes back as
    // chat_room_definition_id. The row's lambda captures the reference by value, which keeps the
    // object alive while the table runs.
    Ref<OFChatRoomDefinition> def = NSCreate<OFChatRoomDefinition>();
    def->setResourceId("rd4");
    Ref<OFInviteDefinition> invite = NSCreate<OFInviteDefinition>();
    invite->setResourceId("inv-1");
    checkRequests({
        {"room kinds", [](ServiceCaller* c) { OFChatRoomDefinitionService::getPage(7, true, false, true, false, c->onSuccess(), c->onFailure()); },
         "GET", "/chat_room_definitions.xml",
         P{{"include_global_rooms", "1"}, {"include_application_rooms", "1"}, {"include_developer_rooms", "0"},
           {"include_last_visited_room", "0"}}, 2, "Downloaded Chat Rooms"},
        {"room kinds index", [](ServiceCaller* c) { OFChatRoomDefinitionService::getIndex(c->onSuccess(), c->onFailure()); },
         "GET", "/chat_room_definitions.xml",
         P{{"include_global_rooms", "1"}, {"include_application_rooms", "1"}, {"include_developer_rooms", "1"},
           {"include_last_visited_room", "1"}}, 2, "Downloaded Chat Rooms"},
        {"rooms of a kind", [def](ServiceCaller* c) { OFChatRoomInstanceService::getPage(2, def, c->onSuccess(), c->onFailure()); },
         "GET", "/chat_room_instances.xml", P{{"chat_room_definition_id", "rd4"}, {"page", "2"}}, 2, "Downloaded Room Instances"},
        {"definition", [](ServiceCaller* c) { OFInviteService::getInviteDefinition("welcome", c->onSuccess(), c->onFailure()); },
         "GET", "/invite_definitions/welcome.xml", P{}, 0, ""},
        {"primary definition", [](ServiceCaller* c) { OFInviteService::getDefaultInviteDefinitionForApplication(c->onSuccess(), c->onFailure()); },
         "GET", "/invite_definitions/primary", P{}, 0, ""},
        {"received", [](ServiceCaller* c) { OFInviteService::getInvitesForUser(3, c->onSuccess(), c->onFailure()); },
         "GET", "/invites.xml", P{{"page", "3"}, {"mark_viewed", "true"}}, 0, ""},
        {"ignore", [](ServiceCaller* c) { OFInviteService::ignoreInvite("i9", c->onSuccess(), c->onFailure()); },
         "PUT", "/invites/i9/ignore", P{}, 0, ""},
        {"send to nobody", [invite](ServiceCaller* c) { OFInviteService::sendInvite(invite, "Come!", nullptr, c->onSuccess(), c->onFailure()); },
         "POST", "/invites.xml", P{{"key", "inv-1"}, {"invite[sender_message]", "Come!"}}, 0, ""},
        {"send, the caller telling a failure", [invite](ServiceCaller* c) { OFInviteService::sendInvite(invite, "Come!", nullptr, c->onSuccess(), c->onFailure(), true); },
         "POST", "/invites.xml", P{{"key", "inv-1"}, {"invite[sender_message]", "Come!"}}, 0, "", true},
    });
}

// The timeline in skipped seconds: join at 0, cached loads at 0 and 9.5, a request at 10.5,
// another at 20.5. The request at 10.5 comes just one second after a cached load, so a load served
// from the cache does not extend the ten seconds.
TEST_F(ChatAndInvitesTest, LastRoomIsKeptTenSecondsAfterAReply) {
    Ref<OFChatRoomInstance> lobby = NSCreate<OFChatRoomInstance>();
    lobby->setResourceId("r1");
    OFChatRoomInstanceService::attemptToJoinRoom(lobby, false, caller_->onSuccess(), caller_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return caller_->ended() > 0; }));
    ASSERT_EQ(caller_->successes, 1);
    EXPECT_EQ(server_.requestsTo("/chat_room_instances/join").at(0).param("chat_room_instance_id"), "r1");
    EXPECT_EQ(OFChatRoomInstanceService::getCachedLastRoomJoined(), lobby.get());
    // Once the join has ended, no room is left marked as being joined.
    EXPECT_EQ(OFChatRoomInstanceService::sharedInstance()->roomJoining(), nullptr);

    // Two loads within 10 s: the joined room, no request.
    EXPECT_EQ(loadLastRoom(), lobby.get());
    // Half a second short of the limit, which leaves room for the real time the test itself takes.
    skipSeconds(9.5);
    EXPECT_EQ(loadLastRoom(), lobby.get());
    EXPECT_TRUE(server_.requestsTo("/chat_room_instances/show").empty());

    // Stale: the server is asked; a reply with two rooms leaves none.
    std::string two = "<resources>" + room("r2", "global_room") + room("r3", "developer_room") + "</resources>";
    // The lambda holds the string by reference, so assigning to it later changes the reply without
    // a new route. The string must outlive the requests made here.
    server_.route("GET", "/chat_room_instances/show",
                  [&two](const auto&, const auto&) { return SocialTestServer::Reply{200, two}; });
    skipSeconds(1.0);
    // The helper also expects a success here: a reply with two rooms is a completed load with no
    // result, not a failure.
    EXPECT_EQ(loadLastRoom(), nullptr);
    EXPECT_EQ(server_.requestsTo("/chat_room_instances/show").size(), 1u);
    // The stale lobby is dropped as well and does not serve as a fallback.
    EXPECT_EQ(OFChatRoomInstanceService::getCachedLastRoomJoined(), nullptr);

    // One room in the reply becomes the last room.
    two = "<resources>" + room("r5", "application_room") + "</resources>";
    // Ten skipped seconds plus the real time since the last reply pass the limit.
    skipSeconds(10.0);
    OFChatRoomInstance* r5 = loadLastRoom();
    ASSERT_TRUE(r5);
    EXPECT_EQ(r5->resourceId(), "r5");
    EXPECT_TRUE(r5->isApplicationRoom());
    EXPECT_EQ(r5->numUsersInRoom(), 3);
    EXPECT_EQ(r5->maxNumUsersInRoom(), 50);
    EXPECT_EQ(server_.requestsTo("/chat_room_instances/show").size(), 2u);
}

// Expected routes: a contact with a phone number goes by SMS even if it has an address, one with
// an address alone by email, and a user by id. A contact with neither, and an object that is no
// recipient, add no parameter and do not stop the rest.
TEST_F(ChatAndInvitesTest, InvitationsReachUsersAndContactsByTheirBestRoute) {
    ABAddressBook::setPeople({
        {1, "Both", "+4420", "both@example.com", {}},
        {2, "Mail only", "", "mail@example.com", {}},
        {3, "Nothing", "", "", {}},
        {4, "Phone only", "555", "", {}},
    });
    std::vector<OFDeviceContact*> contacts = OFDeviceContact::contactsFromAddressBook();
    // The contact without phone or address is still listed, so it is left out at sending and not
    // at reading. The check also guards the indices used below.
    ASSERT_EQ(contacts.size(), 4u);
    EXPECT_EQ(contacts[0]->name(), "Both");
    EXPECT_EQ(contacts[3]->recordId(), 4);
    NSMutableArray* recipients = NSMutableArray::array();
    OFUser* bob = NSCreate<OFUser>();
    bob->setResourceId("2");
    recipients->addObject(contacts[0]);
    recipients->addObject(bob);
    recipients->addObject(NSString::stringWithString("not a recipient"));
    recipients->addObject(contacts[1]);
    recipients->addObject(contacts[2]);
    recipients->addObject(contacts[3]);

    Ref<OFInviteDefinition> def = NSCreate<OFInviteDefinition>();
    def->setResourceId("inv-1");
    // Set before the invite is built, because the invite takes its first user message from the
    // definition when it is initialised.
    def->setSuggestedSenderMessage("Play with me");
    Ref<OFInvite> invite = NSMakeAutoreleased<OFInvite>([&](OFInvite* i) { return i->initWithInviteDefinition(def); });
    EXPECT_EQ(invite->userMessage(), "Play with me");
    OFInviteService::sendInvite(invite->inviteDefinition(), invite->userMessage(), recipients, caller_->onSuccess(),
                                caller_->onFailure());
    ASSERT_TRUE(spinUntil([&] { return caller_->ended() > 0; }));
    auto log = server_.requestsTo("/invites.xml");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    // The parameters are compared as an ordered list of pairs, in which the SMS key can stand
    // twice, once for each phone number.
    EXPECT_EQ(ownParameters(log[0]), (P{{"key", "inv-1"},
                                         {"invite[sender_message]", "Play with me"},
                                         {"invite[sms_receivers][]", "+4420"},
                                         {"invite[receivers][]", "2"},
                                         {"invite[email_receivers][]", "mail@example.com"},
                                         {"invite[sms_receivers][]", "555"}}));

    // An invite read from a reply has no definition and cannot be sent.
    const std::string xml =
        "<invites><invite><id>i1</id><state>pending</state><sender><id>5</id><name>Eve</name></sender></invite></invites>";
    // The element names are turned into objects through the service's own table of known
    // resources, without a request.
    OFPaginatedSeries* read = OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()),
                                                           OFInviteService::sharedInstance()->knownResources());
    ASSERT_TRUE(read);
    auto* received = dynamic_cast<OFInvite*>(read->objectAtIndex(0));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->senderUser()->name(), "Eve");
    EXPECT_EQ(received->state(), "pending");
    Ref<ServiceCaller> refused = NSCreate<ServiceCaller>();
    // The refusal shows in two ways: no request object is returned, and the failure invocation
    // still runs, so a caller that waits for an answer gets one.
    EXPECT_EQ(OFInviteService::sendInvite(received->inviteDefinition(), "x", recipients, refused->onSuccess(),
                                          refused->onFailure()),
              nullptr);
    ASSERT_TRUE(spinUntil([&] { return refused->failures == 1; }));
    // The log was not cleared, so the one entry is the invitation sent earlier.
    EXPECT_EQ(server_.requestsTo("/invites.xml").size(), 1u);
}

}  // namespace
