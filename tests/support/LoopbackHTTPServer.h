#pragma once
// An HTTP/1.1 server on 127.0.0.1 and a free port, for tests that load over
// the network: it serves canned responses by path, can reset a connection,
// cut a body short or never answer, and counts the requests it got. It
// starts in the constructor and stops (closing every connection) in the
// destructor.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHTTPServer {
public:
    enum class Behaviour {
        Answer,    // the response as given
        Reset,     // reads the request, then resets the connection
        Truncate,  // announces the whole body, sends half, closes
        Silent,    // reads the request and never answers
    };
    struct Response {
        int status = 200;
        std::string contentType = "text/plain";
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        Behaviour behaviour = Behaviour::Answer;
    };

    LoopbackHTTPServer();
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    // Replaces what a path (without query) answers; unknown paths get 404.
    void route(const std::string& path, Response response);
    void route(const std::string& path, int status, const std::string& contentType, const std::string& body);
    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    // Requests received for a path (without query).
    int hits(const std::string& path) const;
    // The header block of the last request for a path.
    std::string lastRequestHead(const std::string& path) const;

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::condition_variable stopped_;
    std::map<std::string, Response> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::string> heads_;
    std::vector<std::thread> workers_;
};
