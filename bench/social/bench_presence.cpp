// Presence throughput: 10,000 pushed messages of 1 KB through a RabbitMQ
// broker to the client (STOMP over our socket and TLS, on a run loop), each
// acknowledged, beside a plain blocking OpenSSL STOMP reader of the test
// support receiving the same with "ack:client". The messages are pushed
// before the clock starts, so that it times the readers only. Prints messages
// per second and the ratio. Needs rabbitmq-server; says so and exits 0 without it.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "OFCRVStompClient.h"
#include "PresenceServerSide.h"
#include "RabbitTestBroker.h"
#include "StompTestConnection.h"

namespace {
constexpr int kMessages = 10000;
const std::string kBody(1024, 'm');

using Clock = std::chrono::steady_clock;

class Counting : public OFCRVStompClientDelegate {
public:
    int received = 0;
    bool connected = false, failed = false;
    void stompClientMessageReceived(OFCRVStompClient* c, const std::string& body, NSDictionary* header) override {
        if (body.size() < kBody.size()) failed = true;
        auto* id = static_cast<NSString*>(header->objectForKey("message-id"));
        if (id) c->ack(id->string());
        ++received;
    }
    void stompClientDidConnect(OFCRVStompClient*) override { connected = true; }
    void stompClientDidDisconnect(OFCRVStompClient*) override { failed = true; }
    void serverDidSendError(OFCRVStompClient*, const std::string& m, const std::string&) override {
        std::fprintf(stderr, "broker error: %s\n", m.c_str());
        failed = true;
    }
};

void pushAll(int port, const std::string& queue) {
    PresenceServerSide pusher(port);
    for (int i = 0; i < kMessages; ++i) pusher.push(queue, kBody);
}

double ours(RabbitTestBroker& broker) {
    NSAutoreleasePool pool;
    const std::string queue = "bench-ours";
    Counting counting;
    NSMutableDictionary* tls = NSMutableDictionary::dictionary();
    tls->setObject(NSString::stringWithString(broker.caFile()), kOFAsyncSocketTLSCAFile);
    Ref<OFCRVStompClient> client = Ref<OFCRVStompClient>::adopt(new OFCRVStompClient());
    client->initWithHost("127.0.0.1", static_cast<unsigned>(broker.stompsPort()), "bench", "bench-token", &counting,
                         true, tls);
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    while (!counting.connected && !counting.failed) loop->runOnce(0.05);
    NSMutableDictionary* h = NSMutableDictionary::dictionary();
    h->setObject(NSString::stringWithString("true"), "auto-delete");
    h->setObject(NSString::stringWithString("true"), "exclusive");
    h->setObject(NSString::stringWithString("client"), "ack");
    client->subscribeToDestination(queue, h);
    const auto settle = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < settle) loop->runOnce(0.05);
    // Pushed first, so that the time is the client's: the broker holds them
    // and the connection's buffers fill while the client does not read.
    pushAll(broker.stompPort(), queue);
    const auto t0 = Clock::now();
    while (counting.received < kMessages && !counting.failed) loop->runOnce(0.05);
    // Until the last acknowledgement is out.
    while (client->socket()->queuedWriteCount() > 0 && !counting.failed) loop->runOnce(0.01);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    auto counts = broker.queueCounts(queue);
    std::printf("ours: %d messages in %.3f s, broker: %d ready %d unacknowledged%s\n", counting.received, seconds,
                counts.ready, counts.unacknowledged, counting.failed ? " (FAILED)" : "");
    client->setDelegate(nullptr);
    client->disconnect();
    return counting.failed ? 0 : kMessages / seconds;
}

double reference(RabbitTestBroker& broker) {
    const std::string queue = "bench-reference";
    StompTestConnection reader;
    if (!reader.open(broker.stompsPort(), "bench", "bench-token", broker.caFile())) return 0;
    reader.send("SUBSCRIBE", {{"destination", queue}, {"auto-delete", "true"}, {"exclusive", "true"},
                              {"ack", "client"}, {"receipt", "s"}});
    StompTestConnection::Frame f;
    reader.readFrame(f, 10);
    pushAll(broker.stompPort(), queue);
    const auto t0 = Clock::now();
    int received = 0;
    while (received < kMessages && reader.readFrame(f, 10)) {
        if (f.command != "MESSAGE") continue;
        reader.send("ACK", {{"message-id", f.header("message-id")}});
        ++received;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("reference: %d messages in %.3f s\n", received, seconds);
    return received == kMessages ? kMessages / seconds : 0;
}
}  // namespace

int main() {
    RabbitTestBroker broker(std::vector<RabbitTestBroker::User>{{"bench", "bench-token"}});
    if (!broker.available()) {
        std::printf("bench_presence: skipped, %s\n", broker.problem().c_str());
        return 0;
    }
    const double reader = reference(broker);
    const double client = ours(broker);
    std::printf("plain TLS STOMP reader: %.0f messages/s\npresence client: %.0f messages/s\nratio: %.2f\n", reader,
                client, reader > 0 ? client / reader : 0.0);
    return 0;
}
