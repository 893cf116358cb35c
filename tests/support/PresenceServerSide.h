#pragma once
// The server side of presence for tests: pushes messages to a client's queue
// as the server does ("/amq/queue/<name>"), and plays the HTTP pipe: on a
// thread of its own it takes the requests sent to "mcp", performs them over
// HTTP on loopback and answers to the client's queue with "X-HTTP-REQUEST"
// and "X-HTTP-STATUS". Over the broker's plain STOMP port, as "pusher".
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "StompTestConnection.h"

class PresenceServerSide {
public:
    explicit PresenceServerSide(int stompPort);
    ~PresenceServerSide();
    PresenceServerSide(const PresenceServerSide&) = delete;
    PresenceServerSide& operator=(const PresenceServerSide&) = delete;

    bool connected() const { return connected_; }
    // Why the connection failed, when it did.
    const std::string& error() const { return pusher_.error(); }
    bool push(const std::string& queue, const std::string& body, const StompTestConnection::Headers& extra = {});
    // Answers piped requests to `replyQueue` from now on.
    bool startPipe(const std::string& replyQueue);
    // The requests taken from "mcp" so far.
    std::vector<StompTestConnection::Frame> pipedRequests() const;

    // A plain HTTP/1.0 exchange with a loopback URL: status (0 on failure) and body.
    static int httpExchange(const std::string& method, const std::string& url, const std::string& body,
                            std::string& replyBody);

private:
    void pipeLoop();

    int port_;
    StompTestConnection pusher_;
    bool connected_ = false;
    std::mutex pushLock_;
    std::thread pipe_;
    std::atomic<bool> stop_{false};
    std::string replyQueue_;
    StompTestConnection pipeConnection_;
    mutable std::mutex lock_;
    std::vector<StompTestConnection::Frame> requests_;
};
