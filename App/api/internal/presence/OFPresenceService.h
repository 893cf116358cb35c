#pragma once
// Presence: one long-lived STOMP connection of a signed-in player to the
// presence broker, run on a thread of its own. The server pushes users and
// posts through it (turned into discovered notifications, banners and
// unread counts), and OAuth requests may be piped over it.
//
// A service singleton (initializeService at start-up, shutdownService at
// shutdown). The broker is the setting "presence-host" on "presence-port"
// (61613 when unset), over TLS validated against the system's roots or the
// PEM file of "presence-ca-file"; "presence-allow-any-certificate" = "true"
// turns validation off (development only). The fields that several threads
// touch are atomic or behind the service's lock.
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "Foundation/Ref.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "OFCRVStompClient.h"
#include "OFService.h"

class NSData;
class OFPaginatedSeries;
class NSRunLoop;
class NSURLConnection;
class NSURLConnectionDelegate;
class NSURLRequest;

class OFPresenceService : public OFService, public OFCRVStompClientDelegate {
    NS_CLASS(OFPresenceService, OFService)
    OF_SERVICE(OFPresenceService)

public:
    static constexpr unsigned kDefaultPort = 61613;
    static constexpr int kMaxConnectAttempts = 32;
    static constexpr double kReconnectDelay = 15.0;
    static constexpr double kThreadWindingDownDelay = 5.0;

    ~OFPresenceService() override;
    void populateKnownResourceMap(OFResourceMap& map) override;
    void serviceWillShutdown() override { disconnect(); }

    // True only with a shared, active service that pipes HTTP and has the pipe available.
    static bool isHttpPipeEnabled();

    // From any thread.
    void connect();
    void disconnect();

    bool isActive() const { return isPresenceActive_.load(); }
    bool pipeHttpOverPresence() const { return pipeHttpOverPresence_.load(); }
    void setPipeHttpOverPresence(bool v) { pipeHttpOverPresence_ = v; }
    bool httpPipeAvailable() const { return httpPipeAvailable_.load(); }
    int retriesAttempted() const { return retriesAttempted_.load(); }
    std::string presenceQueue() const;
    void setPresenceQueue(const std::string& name);
    bool hasPresenceThread() const;

    // Hands an unstarted connection to the pipe; its delegate hears the reply
    // on the presence thread.
    void wrapUrlConnection(NSURLConnection* connection, NSURLRequest* request, NSURLConnectionDelegate* delegate);
    std::size_t waitingHttpRequestCount() const;
    // The resources of a pushed message body (users, posts, queues); the frame's
    // terminator characters are dropped first. nullptr for a body that is not
    // a resource document.
    static OFPaginatedSeries* readPushedResources(const std::string& body);
    // Request body bytes as frame text (binary parts summarised).
    static std::string stringFromStreamData(const NSData* body);


    // --- OFCRVStompClientDelegate (presence thread) -----------------------------
    void stompClientMessageReceived(OFCRVStompClient* client, const std::string& body, NSDictionary* header) override;
    void serverDidSendError(OFCRVStompClient* client, const std::string& message, const std::string& detail) override;
    void serverDidSendReceipt(OFCRVStompClient*, const std::string&) override {}
    void stompClientDidConnect(OFCRVStompClient* client) override;
    void stompClientDidDisconnect(OFCRVStompClient* client) override;

    // --- steps ------------------------------------------------------------------
    void _requestNewPresenceQueue();
    void _onPresenceQueueLoaded(NSObject* series);
    void _onFailedToLoadPresenceQueue(NSObject* loader);
    void _reconnect();
    void postInMainThread(NSObject* resource);

private:
    struct PipeEntry {
        Ref<NSURLConnection> connection;
        Ref<NSURLRequest> request;
        NSURLConnectionDelegate* delegate = nullptr;
    };

    void presenceMain(std::shared_ptr<std::atomic<bool>> cancelled);
    void sendHttpRequest(const std::string& requestId);
    // `connect` again after `delay` on the calling thread's run loop, if this
    // is still the shared service then.
    void connectLater(double delay);
    void showBanner(const std::string& text, int type);

    std::atomic<bool> isPresenceActive_{false};
    std::atomic<bool> httpPipeAvailable_{false};
    std::atomic<bool> pipeHttpOverPresence_{false};
    std::atomic<int> retriesAttempted_{0};

    mutable std::mutex lock_;
    std::string presenceQueue_;
    // The presence thread: its run loop and its cancel flag, while it runs.
    NSRunLoop* presenceLoop_ = nullptr;
    std::shared_ptr<std::atomic<bool>> threadCancelled_;
    bool threadRunning_ = false;
    Ref<OFCRVStompClient> stompClient_;  // touched on the presence thread only
    std::map<std::string, PipeEntry> httpRequests_;
};
