#pragma once
// A scripted TCP peer on 127.0.0.1 for socket-level tests: it accepts one
// connection at a time and, on its own thread, writes what it is told (whole,
// in pieces with pauses, or a flood), stalls (by being told nothing), starts
// TLS as the server with a certificate folder (TestCertificate), and cuts the
// connection. What it receives is kept, before and after TLS apart.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    // Commands run in order on the peer's thread once a connection is there.
    void send(const std::string& bytes);
    // `bytes` in pieces of `piece` bytes, `pauseMs` apart.
    void sendSplit(const std::string& bytes, std::size_t piece, int pauseMs);
    void flood(std::size_t bytes, char fill = 'x');
    void pause(int ms);
    // Server side of a TLS handshake with the certificate of `certDir`, after
    // reading exactly `afterClearBytes` bytes in the clear.
    void startTLS(const std::string& certDir, std::size_t afterClearBytes = 0);
    // Closes the connection (RST when `reset`), then waits for the next one.
    void cut(bool reset = false);

    bool waitConnected(double seconds);
    // Waits until the bytes received (after TLS when it ran) satisfy `done`.
    bool waitReceived(const std::function<bool(const std::string&)>& done, double seconds);
    std::string received() const;
    std::string receivedInClear() const;
    // Whether the last TLS handshake succeeded; false while none ran.
    bool tlsDone() const;
    bool tlsFailed() const;
    int connections() const;

private:
    void run();
    void serve(int fd);
    bool handshake(int fd, const std::string& certDir);
    bool writeAll(int fd, const char* data, std::size_t length);

    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable cond_;
    std::deque<std::function<bool(int)>> commands_;  // false: the connection ended
    std::string received_, clear_;
    bool stop_ = false;
    int connections_ = 0;
    bool tlsDone_ = false, tlsFailed_ = false;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
};
