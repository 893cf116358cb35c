// The test support's broker and its server-side STOMP connection: what the
// presence tests stand on.
#include <gtest/gtest.h>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFCRVStompClient.h"
#include "PresenceBroker.h"
#include "RunLoopWait.h"
#include "StompTestConnection.h"

// Follows one pushed message from end to end: a player subscribes over TLS, the pusher sends on
// the plain port, and the player reads the frame. The queue name is fresh, so messages from other
// tests cannot turn up in it.
TEST(PresenceBrokerSupport, PushedMessageReachesAQueueConsumerOverTLS) {
    REQUIRE_BROKER();
    RabbitTestBroker& broker = PresenceBroker::shared();
    const std::string queue = PresenceBroker::freshQueue();

    StompTestConnection client;
    ASSERT_TRUE(client.open(broker.stompsPort(), PresenceBroker::playerId(0), PresenceBroker::playerToken(0),
                            broker.caFile()))
        << client.error();
    // The receipt header asks the broker to confirm the subscription. Reading RECEIPT before the
    // pusher sends matters because /amq/queue/ addresses a queue that already exists and does not
    // create one; a message sent too early would be lost.
    ASSERT_TRUE(client.send("SUBSCRIBE", {{"destination", queue}, {"auto-delete", "true"}, {"exclusive", "true"},
                                          {"ack", "client"}, {"receipt", "sub"}}));
    StompTestConnection::Frame f;
    ASSERT_TRUE(client.readFrame(f, 10));
    ASSERT_EQ(f.command, "RECEIPT");

    StompTestConnection pusher;
    ASSERT_TRUE(pusher.open(broker.stompPort(), RabbitTestBroker::kPusher, RabbitTestBroker::kPusherPassword))
        << pusher.error();
    ASSERT_TRUE(pusher.send("SEND", {{"destination", "/amq/queue/" + queue}}, "<user/>"));
    ASSERT_TRUE(client.readFrame(f, 10));
    EXPECT_EQ(f.command, "MESSAGE");
    EXPECT_EQ(f.body, "<user/>");
    EXPECT_FALSE(f.header("message-id").empty());

    // A wrong passcode is refused with the broker's ERROR.
    StompTestConnection stranger;
    EXPECT_FALSE(stranger.open(broker.stompsPort(), PresenceBroker::playerId(1), "wrong", broker.caFile()));
}

// The opposite direction: the pusher's account consumes and a player sends. The server subscribes
// first and waits for its receipt, so it is listening before the client's message goes out.
TEST(PresenceBrokerSupport, ServerSideTakesWhatClientsSendToMcp) {
    REQUIRE_BROKER();
    RabbitTestBroker& broker = PresenceBroker::shared();
    StompTestConnection server;
    ASSERT_TRUE(server.open(broker.stompPort(), RabbitTestBroker::kPusher, RabbitTestBroker::kPusherPassword));
    ASSERT_TRUE(server.send("SUBSCRIBE", {{"destination", "/queue/mcp"}, {"receipt", "r0"}}));
    StompTestConnection::Frame f;
    ASSERT_TRUE(server.readFrame(f, 10));
    ASSERT_EQ(f.command, "RECEIPT");
    StompTestConnection client;
    ASSERT_TRUE(client.open(broker.stompsPort(), PresenceBroker::playerId(0), PresenceBroker::playerToken(0),
                            broker.caFile()));
    // The client names the bare destination "mcp" while the server listens on "/queue/mcp", so
    // delivery shows that both reach the same queue. The header value holds colons, which STOMP
    // 1.2 escapes on the wire.
    ASSERT_TRUE(client.send("SEND", {{"destination", "mcp"}, {"X-HTTP-URL", "http://h:1/a"}}, "ping\n"));
    ASSERT_TRUE(server.readFrame(f, 10));
    EXPECT_EQ(f.command, "MESSAGE");
    EXPECT_EQ(f.body, "ping\n");
    EXPECT_EQ(f.header("X-HTTP-URL"), "http://h:1/a") << "header values come unescaped";
}

namespace {
// Keeps the callbacks as strings in order of arrival, so that one comparison checks both which
// calls came and their sequence.
class Events : public OFCRVStompClientDelegate {
public:
    std::vector<std::string> events;
    void stompClientMessageReceived(OFCRVStompClient*, const std::string& body, NSDictionary*) override {
        events.push_back("message " + body);
    }
    void serverDidSendError(OFCRVStompClient*, const std::string& m, const std::string&) override {
        events.push_back("error " + m);
    }
    void stompClientDidConnect(OFCRVStompClient*) override { events.push_back("connected"); }
    void stompClientDidDisconnect(OFCRVStompClient*) override { events.push_back("disconnected"); }
};
}  // namespace

TEST(PresenceBrokerSupport, StompClientLogsInOverTLSCheckedAgainstTheTestCA) {
    REQUIRE_BROKER();
    RabbitTestBroker& broker = PresenceBroker::shared();
    NSMutableDictionary* tls = NSMutableDictionary::dictionary();
    tls->setObject(NSString::stringWithString(broker.caFile()), kOFAsyncSocketTLSCAFile);
    Events e;
    Ref<OFCRVStompClient> client = Ref<OFCRVStompClient>::adopt(new OFCRVStompClient());
    client->initWithHost("127.0.0.1", static_cast<unsigned>(broker.stompsPort()), PresenceBroker::playerId(0),
                         PresenceBroker::playerToken(0), &e, true, tls);
    // Waits for any first event, not for "connected". A refused login therefore shows up as its
    // error text in the comparison below instead of as a bare timeout.
    ASSERT_TRUE(runLoopUntil([&] { return !e.events.empty(); })) ;
    EXPECT_EQ(e.events, std::vector<std::string>{"connected"});
    EXPECT_FALSE(client->sessionId().empty());
    // The events object lives on the stack, so the client is detached from it before the scope
    // ends.
    client->setDelegate(nullptr);
}
