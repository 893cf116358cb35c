#pragma once
// STOMP 1.0 over one OFAsyncSocket secured with TLS: writes frames, reads one
// frame after another (each up to its zero byte) and hands CONNECTED, MESSAGE,
// RECEIPT and ERROR frames to its delegate. Lives on the thread that made it.
#include <string>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFAsyncSocket.h"
#include "OFCRVStompClientDelegate.h"

class NSData;

// A received frame: command, headers in order of arrival (a later header of a
// name replaces the earlier), body with every line followed by a line feed.
struct OFStompFrame {
    std::string command;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    const std::string* header(const std::string& name) const;
};

class OFCRVStompClient : public NSObject, public OFAsyncSocketDelegate {
    NS_CLASS(OFCRVStompClient, NSObject)

    // Every frame is one write with this timeout and tag.
    static constexpr double kWriteTimeout = 5.0;
    static constexpr long kWriteTag = 123;
    // A frame longer than this closes the connection (read maximum reached).
    static constexpr int kMaxFrameLength = 1 << 20;

    // Starts the TCP connection at once (no connect timeout); a refused start is
    // only logged. `tlsSettings` go to the socket's startTLS (see OFAsyncSocket);
    // nullptr: validate against the system's roots and the host name.
    bool initWithHost(const std::string& host, unsigned port, const std::string& login, const std::string& passcode,
                      OFCRVStompClientDelegate* delegate, bool autoconnect, NSDictionary* tlsSettings = nullptr);
    bool init() override;
    ~OFCRVStompClient() override;

    OFCRVStompClientDelegate* delegate() const { return delegate_; }
    void setDelegate(OFCRVStompClientDelegate* d) { delegate_ = d; }
    OFAsyncSocket* socket() const { return socket_.get(); }
    const std::string& host() const { return host_; }
    unsigned port() const { return port_; }
    const std::string& login() const { return login_; }
    const std::string& sessionId() const { return sessionId_; }

    void connect();
    void readFrame();
    void sendMessage(const std::string& message, const std::string& destination);
    void pipeHttpRequest(const std::string& requestId, const std::string& method, const std::string& contentType,
                         const std::string& url, const std::string& body);
    void pingMcp();
    // ack mode 1: "client", else "auto".
    void subscribeToDestination(const std::string& destination, int ack = 0);
    void subscribeToDestination(const std::string& destination, NSDictionary* header);
    void unsubscribeFromDestination(const std::string& destination);
    void begin(const std::string& transaction);
    void commit(const std::string& transaction);
    void abort(const std::string& transaction);
    void ack(const std::string& messageId);
    void sendFrame(const std::string& command);
    void disconnect();
    void retrySocket();

    // The bytes of a frame as written: command, "name:value" lines, and, with
    // a body, an empty line and the body; then a line feed and a zero byte.
    static std::string frameBytes(const std::string& command, NSDictionary* header, const std::string* body);
    // Parses one frame as read (zero byte included). False for text that is
    // not UTF-8 (the frame is dropped).
    static bool parseFrame(std::string_view data, OFStompFrame& frame);

    // OFAsyncSocketDelegate
    void onSocketDidConnectToHost(OFAsyncSocket* sock, const std::string& host, unsigned port) override;
    void onSocketDidSecure(OFAsyncSocket* sock, bool secured) override;
    void onSocketDidReadData(OFAsyncSocket* sock, NSData* data, long tag) override;
    void onSocketWillDisconnectWithError(OFAsyncSocket* sock, NSError* error) override;
    void onSocketDidDisconnect(OFAsyncSocket* sock) override;

private:
    void sendFrame(const std::string& command, NSDictionary* header, const std::string* body);
    void receiveFrame(const OFStompFrame& frame);

    OFCRVStompClientDelegate* delegate_ = nullptr;
    Ref<OFAsyncSocket> socket_;
    std::string host_;
    unsigned port_ = 61613;
    std::string login_;
    std::string passcode_;
    std::string sessionId_;
    bool doAutoconnect_ = false;
    Ref<NSDictionary> tlsSettings_;
};
