// STOMP frames as written and as read, through a real TLS connection to the
// loopback peer, and the broker-side faults a frame reader must survive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "LoopbackPeer.h"
#include "OFCRVStompClient.h"
#include "RunLoopWait.h"
#include "TestCertificate.h"
#include "TestPaths.h"

namespace {

using namespace std::string_literals;

// Records the client's callbacks: events holds their order, and messages holds the body and
// headers of each MESSAGE for closer checks.
class StompRecorder : public OFCRVStompClientDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> messages;
    void stompClientMessageReceived(OFCRVStompClient*, const std::string& body, NSDictionary* header) override {
        std::map<std::string, std::string> h;
        // Copies the headers into a plain map, so tests can read them after the callback without
        // the dictionary. The cast relies on every value being a string object.
        for (auto& k : header->allKeys()) h[k] = static_cast<NSString*>(header->objectForKey(k))->string();
        messages.emplace_back(body, h);
        events.push_back("message");
    }
    void serverDidSendError(OFCRVStompClient*, const std::string& m, const std::string& d) override {
        // Joins message and detail with "|", so a single string checks both.
        events.push_back("error " + m + "|" + d);
    }
    void serverDidSendReceipt(OFCRVStompClient*, const std::string& id) override { events.push_back("receipt " + id); }
    void stompClientDidConnect(OFCRVStompClient*) override { events.push_back("connected"); }
    void stompClientDidDisconnect(OFCRVStompClient*) override { events.push_back("disconnected"); }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// A client connected over TLS to the peer, CONNECT sent.
struct StompOverPeer {
    // The members are destroyed in reverse order: the client goes first, then the recorder and
    // peer it talks to, and the certificate directory last.
    ScratchDir certs;
    LoopbackPeer peer;
    StompRecorder rec;
    Ref<OFCRVStompClient> client;
    // By default the client trusts the very certificate the peer serves. Passing another directory
    // makes it trust a different one, so the handshake has to fail.
    explicit StompOverPeer(const std::string& caDir = "") {
        TestCertificate::make(certs.path());
        peer.startTLS(certs.path());
        NSMutableDictionary* tls = NSMutableDictionary::dictionary();
        tls->setObject(NSString::stringWithString(caDir.empty() ? certs.file("cert.pem") : caDir + "/cert.pem"),
                       kOFAsyncSocketTLSCAFile);
        client = Ref<OFCRVStompClient>::adopt(new OFCRVStompClient());
        client->initWithHost("127.0.0.1", static_cast<unsigned>(peer.port()), "2001", "at-secret", &rec, true, tls);
    }
    ~StompOverPeer() { client->setDelegate(nullptr); }
    // A zero byte ends a STOMP frame and CONNECT is the first one sent, so a zero at the peer
    // means that CONNECT has arrived whole. If it is not there yet, the run loop has to turn,
    // since the client does its work from it.
    bool connectSent() {
        return peer.waitReceived([](const std::string& r) { return r.find('\0') != std::string::npos; }, 0) ||
               runLoopUntil([&] {
                   return peer.received().find('\0') != std::string::npos;
               });
    }
};

}  // namespace

TEST(OFCRVStompClient, FramesAreWrittenExactly) {
    NSMutableDictionary* h = NSMutableDictionary::dictionary();
    h->setObject(NSString::stringWithString("q"), "destination");
    h->setObject(NSString::stringWithString("client"), "ack");
    const std::string body = "";
    // A null body writes nothing between the blank line and the closing zero. A body that is
    // present, even an empty one as in the next case, adds a line feed before the zero.
    EXPECT_EQ(OFCRVStompClient::frameBytes("SUBSCRIBE", h, nullptr), "SUBSCRIBE\ndestination:q\nack:client\n\n\0"s);
    EXPECT_EQ(OFCRVStompClient::frameBytes("SEND", h, &body), "SEND\ndestination:q\nack:client\n\n\n\0"s);
    EXPECT_EQ(OFCRVStompClient::frameBytes("COMMIT", nullptr, nullptr), "COMMIT\n\n\0"s);
}

TEST(OFCRVStompClient, ConnectAndPingGoOverTLSExactly) {
    StompOverPeer s;
    ASSERT_TRUE(s.connectSent());
    EXPECT_EQ(s.peer.received(), "CONNECT\nlogin:2001\npasscode:at-secret\n\n\0"s);
    EXPECT_EQ(s.peer.receivedInClear(), "") << "nothing before TLS";
    s.client->pingMcp();
    s.client->ack("m-1");
    s.client->subscribeToDestination("presence-q", 1);
    const std::string expected = "CONNECT\nlogin:2001\npasscode:at-secret\n\n\0"s +
                                 "SEND\ndestination:mcp\n\nping\n\0"s + "ACK\nmessage-id:m-1\n\n\0"s +
                                 "SUBSCRIBE\ndestination:presence-q\nack:client\n\n\0"s;
    // Compares the whole decrypted stream, so a reordered frame or one extra byte fails as well.
    EXPECT_TRUE(runLoopUntil([&] { return s.peer.received() == expected; }, 5)) << s.peer.received();
}

TEST(OFCRVStompClient, ReceivedFramesAreParsedAndDispatched) {
    StompOverPeer s;
    ASSERT_TRUE(s.connectSent());
    // In one segment: CONNECTED; an unknown command; a MESSAGE after the
    // previous frame's line feed; RECEIPT; ERROR.
    s.peer.send("CONNECTED\nsession:sess-1\n\n\0"s + "HEARTBEAT\nx:y\n\n\0"s +
                "\nMESSAGE\nurl:http://h:80/p\nmessage-id:7\nmessage-id:8\nflag\n\nhello\0"s +
                "RECEIPT\nreceipt-id:r9\n\n\0"s + "ERROR\nmessage:bad thing\n\ndetail\0"s);
    // Five frames were sent but only four events are expected, because the unknown HEARTBEAT is
    // skipped without a callback.
    ASSERT_TRUE(runLoopUntil([&] { return s.rec.events.size() >= 4; }));
    // The detail keeps the frame's closing zero and gains a line feed after it; message bodies are
    // delivered the same way.
    EXPECT_EQ(s.rec.events, (std::vector<std::string>{"connected", "message", "receipt r9", "error bad thing|detail\0\n"s}));
    EXPECT_EQ(s.client->sessionId(), "sess-1");
    ASSERT_EQ(s.rec.messages.size(), 1u);
    EXPECT_EQ(s.rec.messages[0].first, "hello\0\n"s);
    auto& h = s.rec.messages[0].second;
    // Only the first colon separates name from value, so the colons of the URL stay in the value.
    EXPECT_EQ(h["url"], "http://h:80/p");
    // Of two headers with the same name the later one wins: 7 is replaced by 8.
    EXPECT_EQ(h["message-id"], "8");
    // A header line without a colon is kept as a name with an empty value.
    EXPECT_EQ(h.count("flag"), 1u);
    EXPECT_EQ(h["flag"], "");
}

TEST(OFCRVStompClient, ParserTable) {
    // Headers are kept as a list of pairs here, so their order is compared too.
    struct Case {
        std::string data, command, body;
        std::vector<std::pair<std::string, std::string>> headers;
    } cases[] = {
        {"\nMESSAGE\na:b\n\nline\0"s, "MESSAGE", "line\0\n"s, {{"a", "b"}}},
        {"MESSAGE\na:b:c\n\n\0"s, "MESSAGE", "\0\n"s, {{"a", "b:c"}}},
        {"MESSAGE\r\na:b\r\n\r\nx\0"s, "MESSAGE\r", "", {{"a", "b\r"}, {"\r", ""}, {"x\0"s, ""}}},
        {"MESSAGE\n\ntwo\nlines\0"s, "MESSAGE", "two\nlines\0\n"s, {}},
        {"\0"s, "\0"s, "", {}},
        {"\n"s, "", "", {}},
    };
    // Lines are split at line feeds only. In the carriage-return case the line "\r" is therefore
    // not blank: it becomes a header with an empty value, "x\0" becomes another, and the body
    // stays empty. One leading line feed is skipped, as "\nMESSAGE" shows, and a lone zero is
    // taken as the command.
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.data));
        OFStompFrame f;
        ASSERT_TRUE(OFCRVStompClient::parseFrame(k.data, f));
        EXPECT_EQ(f.command, k.command);
        EXPECT_EQ(f.body, k.body);
        EXPECT_EQ(f.headers, k.headers);
    }
    OFStompFrame f;
    EXPECT_FALSE(OFCRVStompClient::parseFrame("MESSAGE\n\n\xff\xfe\0"s, f));
}

TEST(OFCRVStompClient, NotUTF8FrameIsDroppedAndReadingGoesOn) {
    StompOverPeer s;
    ASSERT_TRUE(s.connectSent());
    // The byte c3 opens a two-byte UTF-8 sequence, but 28 cannot continue it. The bad frame still
    // ends with its own zero, so the reader can find where the next one starts.
    s.peer.send("MESSAGE\n\n\xc3\x28\0"s + "MESSAGE\nid:2\n\nok\0"s);
    ASSERT_TRUE(runLoopUntil([&] { return s.rec.messages.size() == 1; }));
    EXPECT_EQ(s.rec.messages[0].second["id"], "2");
}

TEST(OFCRVStompClient, HostileBrokerOutputEndsInADisconnectNotACrash) {
    // Each case connects afresh and then lets act misbehave. The sizes are 3 << 20 = 3,145,728
    // bytes for the flood and 2 << 20 = 2,097,152 for the single header value.
    struct Case {
        const char* what;
        std::function<void(LoopbackPeer&)> act;
    } cases[] = {
        {"a frame that never ends", [](LoopbackPeer& p) { p.flood(3 << 20); }},
        {"a header line of megabytes", [](LoopbackPeer& p) { p.send("MESSAGE\nh:" + std::string(2 << 20, 'v')); }},
        {"headers past the frame limit", [](LoopbackPeer& p) {
             std::string f = "MESSAGE\n";
             // The headers add up to 1,388,890 bytes. This frame does end properly, so it is its
             // size that must bring the disconnect, not a missing terminator.
             for (int i = 0; i < 150000; ++i) f += "h" + std::to_string(i) + ":v\n";
             p.send(f + "\n\0"s);
         }},
        {"a close mid-frame", [](LoopbackPeer& p) {
             p.send("MESSAGE\nid:1\n\nhal");
             p.cut();
         }},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        const auto t0 = std::chrono::steady_clock::now();
        StompOverPeer s;
        ASSERT_TRUE(s.connectSent());
        k.act(s.peer);
        // The 20 seconds bound each case; the time printed at the end is for information and is
        // not checked.
        ASSERT_TRUE(runLoopUntil([&] { return s.rec.has("disconnected"); }, 20));
        EXPECT_TRUE(s.rec.messages.empty());
        EXPECT_FALSE(s.client->socket()->isConnected());
        std::printf("%s: %.2f s\n", k.what, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

TEST(OFCRVStompClient, ThousandsOfHeadersWithinTheLimitAreRead) {
    StompOverPeer s;
    ASSERT_TRUE(s.connectSent());
    std::string f = "MESSAGE\n";
    // About 39 kB in total, far below the oversized frame of the previous test, so a large number
    // of headers alone must not end the connection.
    for (int i = 0; i < 5000; ++i) f += "h" + std::to_string(i) + ":v\n";
    s.peer.send(f + "\n<user/>\0"s);
    ASSERT_TRUE(runLoopUntil([&] { return s.rec.messages.size() == 1; }));
    EXPECT_EQ(s.rec.messages[0].second.size(), 5000u);
    EXPECT_EQ(s.rec.messages[0].second["h4999"], "v");
}

TEST(OFCRVStompClient, UntrustedCertificateSendsNoConnect) {
    ScratchDir otherCA;
    ASSERT_TRUE(TestCertificate::make(otherCA.path()));
    StompOverPeer s(otherCA.path());
    ASSERT_TRUE(runLoopUntil([&] { return s.rec.has("disconnected"); }));
    // The two sides may learn of the failed handshake at different moments, so the peer counts as
    // correct if it saw the failure or has simply not finished TLS.
    EXPECT_TRUE(s.peer.tlsFailed() || !s.peer.tlsDone());
    // The login and passcode travel in CONNECT, so an empty stream shows that they were not given
    // to a peer whose certificate did not validate.
    EXPECT_EQ(s.peer.received(), "");
    EXPECT_FALSE(s.rec.has("connected"));
}
