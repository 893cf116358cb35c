#pragma once
// A scriptable HTTP/1.x server on 127.0.0.1 and a free port, for tests of
// clients that must cope with slow, broken and hostile servers. Each path gets
// a handler that writes whatever bytes it likes (well-formed or not), may
// stall, drop or reset the connection, or keep it open for the next request.
// Connections are numbered in the order accepted, so a test can tell a reused
// connection from a new one. With `tls` the listener speaks HTTPS with a
// self-signed certificate made at start for "127.0.0.1". A handler for
// "CONNECT" makes it a forwarding proxy: requests in absolute form reach the
// handler of their path, CONNECT is tunnelled to the named port unless the
// handler answers otherwise.
//
// Starts in the constructor; the destructor closes every connection and joins
// every thread (handlers that stall must watch `stopping()`).
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HTTPTestServer {
public:
    struct Request {
        std::string method, target, path, query, version;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        int connection = 0;  // 1 for the first connection accepted
        int sequence = 0;    // requests on this connection before this one
        std::string header(const std::string& name) const;
    };

    class Connection {
    public:
        // Raw bytes; false once the peer is gone.
        bool send(const std::string& bytes);
        // A whole response with Content-Length (and "Connection: close" when `close`).
        bool respond(int status, const std::string& body, const std::vector<std::pair<std::string, std::string>>& headers = {},
                     bool close = false);
        void close() { open_ = false; }
        // Closes with a reset (RST) instead of an orderly end.
        void reset();
        // Sleeps in small steps; false when the server is stopping.
        bool pause(double seconds);
        bool stopping() const;
        int number() const { return number_; }

    private:
        friend class HTTPTestServer;
        HTTPTestServer* server_ = nullptr;
        int fd_ = -1;
        void* ssl_ = nullptr;
        int number_ = 0;
        bool open_ = true;
        bool reset_ = false;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    explicit HTTPTestServer(bool tls = false);
    // On a given port (0: any free one).
    HTTPTestServer(bool tls, int port);
    ~HTTPTestServer();
    HTTPTestServer(const HTTPTestServer&) = delete;
    HTTPTestServer& operator=(const HTTPTestServer&) = delete;

    // Paths without query; unknown paths answer 404 and keep the connection.
    void handle(const std::string& path, Handler handler);
    // Answers the paths without a handler of their own (instead of 404).
    void handleUnknown(Handler handler);
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    int hits(const std::string& path) const;
    Request lastRequest(const std::string& path) const;
    int connectionsAccepted() const { return accepted_; }

    static const char* reason(int status);

private:
    void acceptLoop();
    void serve(int fd, int number);
    bool readRequest(Connection& c, std::string& buffer, Request& out);
    void tunnel(Connection& c, const std::string& hostPort);
    long recvSome(Connection& c, char* buf, std::size_t len, int timeoutMs);

    bool tls_;
    void* sslContext_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::map<std::string, Handler> handlers_;
    Handler unknownHandler_;
    std::map<std::string, int> hits_;
    std::map<std::string, Request> last_;
    std::vector<std::thread> workers_;
};
