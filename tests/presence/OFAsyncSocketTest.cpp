// The socket against a scripted loopback peer: framing from the buffer,
// terminators split across arrivals, limits, timeouts, TLS in the middle of
// the stream, and the ways a connection ends.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSString.h"
#include "LoopbackPeer.h"
#include "LoopbackSocket.h"
#include "OFAsyncSocket.h"
#include "RunLoopWait.h"
#include "TestCertificate.h"
#include "TestPaths.h"

namespace {

// A null pointer becomes "<nil>", which keeps "no data" apart from an empty buffer in the
// comparisons.
std::string text(NSData* d) { return d ? std::string(d->view()) : std::string("<nil>"); }
// Passes the size explicitly, so zero bytes inside the string are kept.
NSData* bytes(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }

// Records every delegate call in order.
class Recorder : public OFAsyncSocketDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> reads;
    // Tells three outcomes apart: "<not asked>" if will-disconnect never came, "<nil>" if the
    // socket had no unread data, and otherwise the bytes themselves.
    std::string unread = "<not asked>";
    Ref<NSError> error;
    bool disconnected = false;
    std::vector<double> elapsed;
    std::vector<double> extensions;  // answers of the read-timeout call, in turn

    void onSocketDidConnectToHost(OFAsyncSocket*, const std::string&, unsigned) override { events.push_back("connect"); }
    void onSocketDidReadData(OFAsyncSocket*, NSData* data, long tag) override {
        reads.push_back(text(data));
        events.push_back("read " + std::to_string(tag));
    }
    void onSocketDidWriteDataWithTag(OFAsyncSocket*, long tag) override { events.push_back("write " + std::to_string(tag)); }
    void onSocketDidSecure(OFAsyncSocket*, bool ok) override { events.push_back(ok ? "secure" : "insecure"); }
    // Notes the elapsed time, then hands out the next prepared extension. With none left it
    // answers 0, which lets the timeout stand. With {2.5} the first call gives 2.5 and the second
    // gives 0.
    double onSocketShouldTimeoutReadWithTag(OFAsyncSocket*, long, double e, unsigned) override {
        elapsed.push_back(e);
        if (extensions.empty()) return 0;
        double x = extensions.front();
        extensions.erase(extensions.begin());
        return x;
    }
    // Unread bytes are fetched inside this call, while the socket is still going down, so that
    // tests can look at them after the disconnect. The event text carries the code: an error with
    // code 3 gives "will-disconnect 3", and no error gives "will-disconnect nil".
    void onSocketWillDisconnectWithError(OFAsyncSocket* s, NSError* e) override {
        error = e;
        NSData* d = s->unreadData();
        unread = d ? text(d) : "<nil>";
        events.push_back(e ? "will-disconnect " + std::to_string(e->code()) : "will-disconnect nil");
    }
    void onSocketDidDisconnect(OFAsyncSocket*) override {
        disconnected = true;
        events.push_back("disconnect");
    }
    // Compares whole strings, so the tag is part of the match: "read 3" does not match "read 31".
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// A socket joined to a fresh loopback peer. Members are destroyed in reverse order, so sock goes
// before the recorder and the peer it uses; keep that order when adding fields.
struct Connected {
    LoopbackPeer peer;
    Recorder rec;
    Ref<OFAsyncSocket> sock = Ref<OFAsyncSocket>::adopt(new OFAsyncSocket());
    Connected() {
        sock->initWithDelegate(&rec);
        NSError* err = nullptr;
        // The constructor uses EXPECT because a fatal ASSERT returns from its function, which a
        // constructor does not allow. A failed connection is reported, but the test body still
        // runs.
        EXPECT_TRUE(sock->connectToHost("127.0.0.1", static_cast<unsigned>(peer.port()), &err));
        EXPECT_TRUE(runLoopUntil([&] { return rec.has("connect"); }));
        EXPECT_TRUE(peer.waitConnected(5));
    }
    // Runs before any member is destroyed, so closing the socket cannot call into the recorder
    // during teardown.
    ~Connected() { sock->setDelegate(nullptr); }
};

NSDictionary* tlsSettings(const std::string& caFile, const std::string& peerName = "") {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(NSString::stringWithString(caFile), kOFAsyncSocketTLSCAFile);
    // An empty name leaves the key out altogether instead of asking for a match with an empty host
    // name.
    if (!peerName.empty()) d->setObject(NSString::stringWithString(peerName), kOFAsyncSocketTLSPeerName);
    return d;
}

}  // namespace

TEST(OFAsyncSocket, SecondFrameOfOneSegmentComesFromTheBufferNotTheConnection) {
    Connected c;
    // The length is given because the literal contains a zero that would otherwise end the string
    // after "A".
    c.peer.send(std::string("A\0BB\0", 5));
    c.sock->readDataToData(OFAsyncSocket::ZeroData(), -1, 1);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.reads.size() == 1; }));
    EXPECT_EQ(c.rec.reads[0], std::string("A\0", 2));
    // Both frames left the kernel with the first read.
    int waiting = -1;
    // FIONREAD gives the number of bytes still waiting in the kernel. waiting starts at -1 so that
    // a failing ioctl cannot pass for an empty queue.
    ioctl(c.sock->nativeSocket(), FIONREAD, &waiting);
    EXPECT_EQ(waiting, 0);
    c.sock->readDataToData(OFAsyncSocket::ZeroData(), -1, 2);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.reads.size() == 2; }));
    EXPECT_EQ(c.rec.reads[1], std::string("BB\0", 3));
}

TEST(OFAsyncSocket, CarriageReturnLineFeedSplitAcrossArrivalsIsFound) {
    Connected c;
    // Both reads are queued before any data arrives, so they also show that reads are served in
    // order, one terminator each.
    c.sock->readDataToData(OFAsyncSocket::CRLFData(), -1, 1);
    c.sock->readDataToData(OFAsyncSocket::CRLFData(), -1, 2);
    c.peer.send("abc\r");
    ASSERT_TRUE(c.peer.waitReceived([](const std::string&) { return true; }, 1));
    // Gives the loop time to look at "abc\r" on its own. Without the pause both pieces could
    // arrive together and the split terminator would go untested.
    runLoopFor(0.3);
    EXPECT_TRUE(c.rec.reads.empty()) << "the read must stay open after a lone CR";
    // Joined to the earlier bytes this makes "abc\r\ndef\r\nghi". The first read takes five bytes,
    // the second five more, and "ghi" is left over.
    c.peer.send("\ndef\r\nghi");
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.reads.size() == 2; }));
    EXPECT_EQ(c.rec.reads[0], "abc\r\n");
    EXPECT_EQ(c.rec.reads[1], "def\r\n");
    // The surplus waits for the next read.
    c.sock->readDataToLength(3, -1, 3);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.reads.size() == 3; }));
    EXPECT_EQ(c.rec.reads[2], "ghi");
}

TEST(OFAsyncSocket, ReadsThatCannotBeServedAreNotQueued) {
    Recorder rec;
    Ref<OFAsyncSocket> sock = Ref<OFAsyncSocket>::adopt(new OFAsyncSocket());
    sock->initWithDelegate(&rec);
    // In the four-argument form the third value is the maximum length and the last one the tag; in
    // the three-argument form the third is the tag. CRLF is two bytes, so a maximum of 1 could
    // never be met.
    sock->readDataToData(OFAsyncSocket::CRLFData(), -1, 1, 0);  // max shorter than the terminator
    sock->readDataToData(nullptr, -1, 0);
    sock->readDataToData(NSData::data(), -1, 0);
    sock->readDataToLength(0, -1, 0);
    sock->writeData(NSData::data(), -1, 0);
    // The socket was never connected, so nothing drains the queues and the counts show exactly
    // which requests were accepted.
    EXPECT_EQ(sock->queuedReadCount(), 0u);
    EXPECT_EQ(sock->queuedWriteCount(), 0u);
    sock->readDataToData(OFAsyncSocket::CRLFData(), -1, 2, 0);  // exactly the terminator's length is fine
    EXPECT_EQ(sock->queuedReadCount(), 1u);
}

TEST(OFAsyncSocket, ReachingMaxLengthClosesWithCode3AndKeepsTheBytes) {
    Connected c;
    c.peer.send("0123456789");
    ASSERT_TRUE(c.peer.waitReceived([](const std::string&) { return true; }, 1));
    // Ten bytes without a zero are sent against a maximum of 8, so the read can never succeed. The
    // unread data must hold all ten bytes, not only the first eight.
    c.sock->readDataToData(OFAsyncSocket::ZeroData(), -1, 8, 1);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.disconnected; }));
    ASSERT_TRUE(c.rec.error);
    EXPECT_EQ(c.rec.error->domain(), "AsyncSocketErrorDomain");
    EXPECT_EQ(c.rec.error->code(), 3);
    EXPECT_EQ(c.rec.error->localizedDescription(), "Read operation reached set maximum length");
    EXPECT_EQ(c.rec.unread, "0123456789");
    EXPECT_TRUE(c.rec.reads.empty());
    EXPECT_EQ(c.rec.events.back(), "disconnect");
    EXPECT_EQ(c.sock->queuedReadCount(), 0u);
}

TEST(OFAsyncSocket, TimeoutExtensionKeepsTheReadThatMuchLonger) {
    Connected c;
    // Read timeouts follow this clock, which moves only through advance, so the limits below can
    // be hit exactly without waiting in real time.
    NSManualMonotonicClock clock;
    c.rec.extensions = {2.5};
    c.sock->readDataToData(OFAsyncSocket::ZeroData(), 1.0, 1);
    // Lets the queued read start before time moves; its one second has to count from the clock's
    // starting point.
    runLoopFor(0.1);
    clock.advance(1.0);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.elapsed.size() == 1; }, 2));
    EXPECT_DOUBLE_EQ(c.rec.elapsed[0], 1.0);
    // The read began at 0, timed out at 1.0 and was given 2.5 more, so it now ends at 3.5. This
    // step reaches 3.4, where it must still be open, and the next 0.1 reaches the limit.
    clock.advance(2.4);
    runLoopFor(0.2);
    EXPECT_FALSE(c.rec.disconnected) << "still within the extension";
    EXPECT_EQ(c.rec.elapsed.size(), 1u);
    clock.advance(0.1);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.disconnected; }, 2));
    ASSERT_EQ(c.rec.elapsed.size(), 2u);
    // Elapsed time is counted from the start of the read, not from the last extension: 1.0 + 2.4 +
    // 0.1 = 3.5. By now the recorder has no extension left and answers 0, so the socket closes.
    EXPECT_DOUBLE_EQ(c.rec.elapsed[1], 3.5);
    ASSERT_TRUE(c.rec.error);
    EXPECT_EQ(c.rec.error->code(), 4);
}

TEST(OFAsyncSocket, WritesBeforeStartTLSGoInTheClearAndLaterOnesAfterSecuring) {
    ScratchDir dir;
    ASSERT_TRUE(TestCertificate::make(dir.path()));
    Connected c;
    c.sock->writeData(bytes("CLEAR1"), -1, 1);
    // The switch takes its place in line between the two writes: "CLEAR1" must leave before the
    // handshake, and "SECRET" must wait until it is done.
    c.sock->startTLS(tlsSettings(dir.file("cert.pem")));
    c.sock->writeData(bytes("SECRET"), -1, 2);
    c.sock->readDataToLength(4, -1, 3);
    // The 6 matches the length of "CLEAR1", the bytes that reach the peer before its side of TLS
    // begins.
    c.peer.startTLS(dir.path(), 6);
    c.peer.send("pong");
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.has("write 2") && c.rec.has("read 3"); }, 5))
        << ::testing::PrintToString(c.rec.events) << c.sock->description();
    EXPECT_EQ(c.peer.receivedInClear(), "CLEAR1");
    ASSERT_TRUE(c.peer.waitReceived([](const std::string& r) { return r == "SECRET"; }, 5)) << c.peer.received();
    // The first three entries are in required order. The last two are in alphabetical order,
    // because the received list is sorted from index 3 on before the comparison.
    std::vector<std::string> expected = {"connect", "write 1", "secure", "read 3", "write 2"};
    std::vector<std::string> got = c.rec.events;
    // The read and the second write may finish in either order after securing.
    std::sort(got.begin() + 3, got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(c.rec.reads[0], "pong");
}

TEST(OFAsyncSocket, CertificateThatDoesNotValidateFailsTheHandshake) {
    ScratchDir served, other;
    ASSERT_TRUE(TestCertificate::make(served.path()));
    ASSERT_TRUE(TestCertificate::make(other.path()));
    // The peer presents the same certificate in every case; only what the client is told to check
    // against changes.
    struct Case {
        const char* what;
        std::string ca, peerName;
        bool ok;
    } cases[] = {
        {"the serving CA", served.file("cert.pem"), "", true},
        {"another CA", other.file("cert.pem"), "", false},
        {"another host name", served.file("cert.pem"), "presence.example.org", false},
        // Nothing to check the peer against: the socket must not go on in the clear.
        {"a CA file that cannot be read", served.file("missing.pem"), "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Connected c;
        c.peer.startTLS(served.path());
        c.sock->startTLS(tlsSettings(k.ca, k.peerName));
        // Queued behind the handshake, this write is the probe: it may come out only once the
        // connection is secured.
        c.sock->writeData(bytes("CONNECT"), -1, 1);
        // Accepts either ending, so a wrong result fails in the checks below without first running
        // into the time limit.
        ASSERT_TRUE(runLoopUntil([&] { return c.rec.has("write 1") || c.rec.disconnected; }));
        if (k.ok) {
            EXPECT_TRUE(c.rec.has("secure"));
            EXPECT_TRUE(c.peer.waitReceived([](const std::string& r) { return r == "CONNECT"; }, 5));
        } else {
            EXPECT_FALSE(c.rec.has("secure"));
            EXPECT_FALSE(c.rec.has("write 1"));
            ASSERT_TRUE(c.rec.error);
            EXPECT_EQ(c.rec.error->domain(), "kCFStreamErrorDomainSSL");
            // Both the decrypted and the clear stream must be empty, which shows that a failed
            // check does not let the queued write out in any form.
            EXPECT_EQ(c.peer.received(), "");
            EXPECT_EQ(c.peer.receivedInClear(), "");
            EXPECT_TRUE(c.rec.disconnected);
            EXPECT_FALSE(c.rec.has("insecure"));
            if (k.ca == served.file("missing.pem")) {
                // rfind with position 0 tests only whether the text begins with this prefix. The
                // reason after the colon is left open.
                EXPECT_EQ(c.rec.error->localizedDescription().rfind("TLS could not be set up with the CA file " + k.ca + ": ", 0), 0u)
                    << c.rec.error->localizedDescription();
            }
        }
    }
}

TEST(OFAsyncSocket, PeerCloseGivesWillDisconnectWithNilThenDidDisconnect) {
    Connected c;
    c.sock->readDataToData(OFAsyncSocket::ZeroData(), -1, 1);
    c.peer.send("partial");
    c.peer.cut();
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.disconnected; }));
    ASSERT_GE(c.rec.events.size(), 2u);
    // A close by the peer outside a handshake is not an error, hence nil. The unfinished read
    // never completes; its bytes are offered as unread data instead.
    EXPECT_EQ(c.rec.events[c.rec.events.size() - 2], "will-disconnect nil");
    EXPECT_EQ(c.rec.events.back(), "disconnect");
    EXPECT_EQ(c.rec.unread, "partial");
    EXPECT_FALSE(c.sock->isConnected());
}

TEST(OFAsyncSocket, PeerClosingDuringTheHandshakeEndsWithAnError) {
    ScratchDir dir;
    ASSERT_TRUE(TestCertificate::make(dir.path()));
    Connected c;
    c.sock->startTLS(tlsSettings(dir.file("cert.pem")));
    // Leaves work waiting on the handshake, so the cut comes while a write is still pending.
    c.sock->writeData(bytes("CONNECT"), -1, 1);
    c.peer.cut(true);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.disconnected; }));
    EXPECT_TRUE(c.rec.error) << "a cut handshake is not a clean close";
    EXPECT_FALSE(c.rec.has("secure"));
}

TEST(OFAsyncSocket, DisconnectAfterWritingSendsTheLastWriteAndNothingMore) {
    Connected c;
    c.sock->writeData(bytes("last"), -1, 1);
    // From here on the socket takes no new work: the write and the read that follow are dropped,
    // while the write already queued is still sent.
    c.sock->disconnectAfterWriting();
    c.sock->writeData(bytes("more"), -1, 2);
    c.sock->readDataToLength(1, -1, 3);
    EXPECT_EQ(c.sock->queuedReadCount(), 0u);
    ASSERT_TRUE(runLoopUntil([&] { return c.rec.disconnected; }));
    // A close the caller asked for reports only the disconnect, with no will-disconnect before it.
    EXPECT_EQ(c.rec.events, (std::vector<std::string>{"connect", "write 1", "disconnect"}));
    // Gives a stray "more" time to reach the peer, so that its absence means something.
    runLoopFor(0.2);
    EXPECT_EQ(c.peer.received(), "last");
}

TEST(OFAsyncSocket, SecondConnectAndConnectWithoutDelegateRaise) {
    Connected c;
    try {
        // No error pointer is passed: misuse of the socket raises an exception, unlike a network
        // failure, which is reported through the return value or the delegate.
        c.sock->connectToHost("127.0.0.1", static_cast<unsigned>(c.peer.port()));
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "AsyncSocketException");
        EXPECT_EQ(e.reason(), "Attempting to connect while connected or accepting connections. Disconnect first.");
    }
    Ref<OFAsyncSocket> lone = Ref<OFAsyncSocket>::adopt(new OFAsyncSocket());
    lone->init();
    try {
        lone->connectToHost("127.0.0.1", 1);
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "AsyncSocketException");
        EXPECT_EQ(e.reason(), "Attempting to connect without a delegate. Set a delegate first.");
    }
}

TEST(OFAsyncSocket, RefusedConnectionAndUnknownHostAreReported) {
    Recorder rec;
    Ref<OFAsyncSocket> sock = Ref<OFAsyncSocket>::adopt(new OFAsyncSocket());
    sock->initWithDelegate(&rec);
    // The listener is opened only to obtain a port number and closed at once, so nothing accepts
    // there. The connect call itself still succeeds; the refusal arrives later through the
    // delegate.
    int port = 0;
    ::close(listenOnLoopback(&port));
    ASSERT_TRUE(sock->connectToHost("127.0.0.1", static_cast<unsigned>(port)));
    ASSERT_TRUE(runLoopUntil([&] { return rec.disconnected; }));
    ASSERT_TRUE(rec.error);
    EXPECT_EQ(rec.error->domain(), "NSPOSIXErrorDomain");
    EXPECT_FALSE(rec.has("connect"));
    // A closed socket may connect again; a name that does not resolve fails at once.
    NSError* err = nullptr;
    // The .invalid domain is reserved and never resolves. This failure comes back directly through
    // the return value and err, not through the delegate.
    EXPECT_FALSE(sock->connectToHost("no-such-host.invalid", 1, &err));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->domain(), "kCFStreamErrorDomainNetDB");
}

TEST(OFAsyncSocket, AddressFormattingAnswersEmptyInsteadOfRaising) {
    EXPECT_EQ(OFAsyncSocket::addressHost(nullptr), "");
    EXPECT_EQ(OFAsyncSocket::addressHost(bytes("xx")), "");
    // Full size, so that the unknown family, not a short length as with "xx", is what has to be
    // turned down.
    std::string junk(sizeof(sockaddr_storage), '\0');
    junk[0] = 99;  // an address family nobody formats
    EXPECT_EQ(OFAsyncSocket::addressHost(bytes(junk)), "");
    Connected c;
    EXPECT_EQ(c.sock->connectedHost(), "127.0.0.1");
    EXPECT_EQ(c.sock->connectedPort(), static_cast<unsigned>(c.peer.port()));
    EXPECT_TRUE(c.sock->isIPv4());
    EXPECT_NE(c.sock->description().find("remote 127.0.0.1 " + std::to_string(c.peer.port())), std::string::npos);
}
