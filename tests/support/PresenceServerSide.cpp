/*
 * Acts as the server beside the broker over two STOMP connections, one for sending and one for
 * taking piped requests. startPipe() subscribes and starts the thread of pipeLoop(), which records
 * a message, performs it with httpExchange() and returns the result through push(). The test's
 * thread and the pipe's can both be in push(), so `pushLock_` guards the sending connection, while
 * `lock_` guards the record of requests.
 */
#include "PresenceServerSide.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "LoopbackSocket.h"

PresenceServerSide::PresenceServerSide(int stompPort) : port_(stompPort) {
    // A broker busy with a restart or another program's load can drop a login;
    // a few tries tell that from a broker that is gone.
    for (int attempt = 0; attempt < 5 && !connected_; ++attempt) {
        // Waits of 200, 400, 600 and 800 ms before the later tries: two seconds at most on top of
        // the logins themselves.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
        connected_ = pusher_.open(port_, "pusher", "pusher-secret");
    }
}

PresenceServerSide::~PresenceServerSide() {
    // pipeLoop() sees the flag after its current read or exchange; the join has to come before the
    // members it uses are destroyed.
    stop_ = true;
    if (pipe_.joinable()) pipe_.join();
}

bool PresenceServerSide::push(const std::string& queue, const std::string& body,
                              const StompTestConnection::Headers& extra) {
    StompTestConnection::Headers h = {{"destination", "/amq/queue/" + queue}};
    h.insert(h.end(), extra.begin(), extra.end());
    std::lock_guard g(pushLock_);
    return pusher_.send("SEND", h, body);
}

bool PresenceServerSide::startPipe(const std::string& replyQueue) {
    replyQueue_ = replyQueue;
    if (!pipeConnection_.open(port_, "pusher", "pusher-secret")) return false;
    // The thread starts once the broker's receipt has confirmed the subscription, so a true result
    // means that requests are being taken.
    if (!pipeConnection_.send("SUBSCRIBE", {{"destination", "/queue/mcp"}, {"receipt", "mcp"}})) return false;
    StompTestConnection::Frame f;
    if (!pipeConnection_.readFrame(f, 10) || f.command != "RECEIPT") return false;
    pipe_ = std::thread([this] { pipeLoop(); });
    return true;
}

std::vector<StompTestConnection::Frame> PresenceServerSide::pipedRequests() const {
    std::lock_guard g(lock_);
    return requests_;
}

void PresenceServerSide::pipeLoop() {
    while (!stop_) {
        StompTestConnection::Frame f;
        // The short timeout brings the loop back to `stop_` about ten times a second while the
        // queue is quiet.
        if (!pipeConnection_.readFrame(f, 0.1)) continue;
        if (f.command != "MESSAGE") continue;
        {
            std::lock_guard g(lock_);
            requests_.push_back(f);
        }
        const std::string id = f.header("X-HTTP-REQUEST");
        if (id.empty()) continue;  // a ping
        std::string body = f.body;
        if (!body.empty() && body.back() == '\n') body.pop_back();  // the frame's line feed
        std::string reply;
        int status = httpExchange(f.header("X-HTTP-METHOD"), f.header("X-HTTP-URL"), body, reply);
        push(replyQueue_, reply, {{"X-HTTP-REQUEST", id}, {"X-HTTP-STATUS", std::to_string(status)}});
    }
}

int PresenceServerSide::httpExchange(const std::string& method, const std::string& url, const std::string& body,
                                     std::string& replyBody) {
    // http://127.0.0.1:PORT/path only: the tests' servers.
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0) return 0;
    std::size_t slash = url.find('/', prefix.size());
    int port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
    std::string path = slash == std::string::npos ? "/" : url.substr(slash);
    const int fd = connectToLoopback(port);
    if (fd < 0) return 0;
    std::string request = method + " " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char buf[4096];
    // Reads until the peer closes, which marks the end of the body after "Connection: close"; five
    // seconds of silence end it too.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        long n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        response.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t sp = response.find(' ');
    std::size_t headEnd = response.find("\r\n\r\n");
    if (sp == std::string::npos || headEnd == std::string::npos) return 0;
    replyBody = response.substr(headEnd + 4);
    // The number after the first space: "HTTP/1.0 200 OK" gives 200.
    return std::atoi(response.c_str() + sp + 1);
}
