/*
 * Serves canned responses with one thread that accepts and one worker thread per connection. A
 * worker reads a request head, records it, copies the route's response and then answers, resets,
 * cuts short or stays silent. Routes, counts, heads and the worker list share one mutex. A stop
 * flag ends the loops, and the destructor joins the acceptor before the workers.
 */
#include "LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "HTTPTestServer.h"
#include "LoopbackSocket.h"

namespace {
void sendAll(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        // send may take only part of the bytes, so the loop carries on from what went out.
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}
}  // namespace

LoopbackHTTPServer::LoopbackHTTPServer() {
    listenFd_ = listenOnLoopback(&port_, 64);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer() {
    stopping_ = true;
    stopped_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    // With the acceptor gone no worker can be added. The list is emptied under the lock but joined
    // outside it, because serve() needs the same lock to finish.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> g(lock_);
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listenFd_);
}

void LoopbackHTTPServer::route(const std::string& path, Response response) {
    std::lock_guard<std::mutex> g(lock_);
    routes_[path] = std::move(response);
}

void LoopbackHTTPServer::route(const std::string& path, int status, const std::string& contentType,
                               const std::string& body) {
    Response r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    route(path, std::move(r));
}

std::string LoopbackHTTPServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LoopbackHTTPServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

std::string LoopbackHTTPServer::lastRequestHead(const std::string& path) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = heads_.find(path);
    return it == heads_.end() ? "" : it->second;
}

void LoopbackHTTPServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit brings the loop back to check stopping_ even when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> g(lock_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHTTPServer::serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    std::string path;
    auto sp1 = request.find(' ');
    if (sp1 != std::string::npos) {
        auto sp2 = request.find(' ', sp1 + 1);
        path = request.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
        // "GET /a?x=1 HTTP/1.1" gives "/a?x=1" and then "/a", so routes and counts ignore the
        // query.
        path = path.substr(0, path.find('?'));
    }
    Response response;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Recorded before the answer, and for unknown paths too, so a client that has its answer
        // finds the hit already counted.
        ++hits_[path];
        heads_[path] = request.substr(0, request.find("\r\n\r\n"));
        auto it = routes_.find(path);
        if (it != routes_.end()) {
            response = it->second;
        } else {
            response.status = 404;
            response.body = "not found";
        }
    }
    if (response.behaviour == Behaviour::Silent) {
        std::unique_lock<std::mutex> g(lock_);
        stopped_.wait(g, [this] { return stopping_.load(); });
        ::close(fd);
        return;
    }
    if (response.behaviour == Behaviour::Reset) {
        // Lingering for zero seconds makes close send a reset instead of an orderly end.
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
        return;
    }
    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + HTTPTestServer::reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    sendAll(fd, head);
    if (response.behaviour == Behaviour::Truncate) {
        // The head has announced the full size: for a 9-byte body it says 9, and 4 bytes follow.
        sendAll(fd, response.body.substr(0, response.body.size() / 2));
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else {
        sendAll(fd, response.body);
        ::shutdown(fd, SHUT_WR);
    }
    ::close(fd);
}
