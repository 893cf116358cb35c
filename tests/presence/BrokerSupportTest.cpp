// The test support's broker and its server-side STOMP connection: what the
// presence tests stand on.
#include <gtest/gtest.h>

#include "PresenceBroker.h"
#include "StompTestConnection.h"

TEST(PresenceBrokerSupport, PushedMessageReachesAQueueConsumerOverTLS) {
    REQUIRE_BROKER();
    RabbitTestBroker& broker = PresenceBroker::shared();
    const std::string queue = PresenceBroker::freshQueue();

    StompTestConnection client;
    ASSERT_TRUE(client.open(broker.stompsPort(), PresenceBroker::playerId(0), PresenceBroker::playerToken(0),
                            broker.caFile()))
        << client.error();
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
