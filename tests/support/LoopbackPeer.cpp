/*
 * Runs a queue of scripted commands against one client connection at a time, on a single thread
 * that also collects what the client sends. The public calls only queue closures; serve() takes
 * them in order, reads between them, and ends the connection when one returns false. The script,
 * the received bytes and the flags share one mutex, and a condition variable wakes waiting tests.
 * The TLS objects are touched by the peer's thread alone, so they need no lock.
 */
#include "LoopbackPeer.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "LoopbackSocket.h"

LoopbackPeer::LoopbackPeer() {
    listenFd_ = listenOnLoopback(&port_, 8);
    thread_ = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer() {
    {
        std::lock_guard g(lock_);
        stop_ = true;
    }
    cond_.notify_all();
    thread_.join();
    ::close(listenFd_);
}

void LoopbackPeer::run() {
    for (;;) {
        {
            std::lock_guard g(lock_);
            if (stop_) return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard g(lock_);
            ++connections_;
            // The record belongs to the newest connection. It is cleared here and not at the
            // close, so a test can still read it after the client has gone.
            received_.clear();
            clear_.clear();
            tlsDone_ = tlsFailed_ = false;
        }
        cond_.notify_all();
        serve(fd);
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        // Null again so that the next connection starts in the clear: serve() and writeAll()
        // choose between TLS and plain calls by this pointer.
        ssl_ = nullptr;
        ctx_ = nullptr;
        ::close(fd);
    }
}

void LoopbackPeer::serve(int fd) {
    for (;;) {
        std::function<bool(int)> command;
        {
            std::lock_guard g(lock_);
            if (stop_) return;
            if (!commands_.empty()) {
                command = std::move(commands_.front());
                commands_.pop_front();
            }
        }
        // Run without the lock, because the startTLS command takes it itself.
        if (command) {
            if (!command(fd)) return;
            continue;
        }
        // Bytes already decrypted inside OpenSSL do not make the socket readable. If 10000 bytes
        // of a record arrive and 4096 are read, the other 5904 would sit unseen while poll waits.
        bool pending = ssl_ && SSL_pending(ssl_) > 0;
        pollfd p{fd, POLLIN, 0};
        if (!pending && ::poll(&p, 1, 10) <= 0) continue;
        {
            // A command queued while we waited comes first: the bytes that woke
            // us may be the start of a handshake it is to take.
            std::lock_guard g(lock_);
            if (!commands_.empty()) continue;
        }
        char buf[4096];
        long n;
        if (ssl_) {
            n = SSL_read(ssl_, buf, sizeof buf);
            // The socket can be readable without a whole record of data being there; that is no
            // end of the connection.
            if (n <= 0 && SSL_get_error(ssl_, static_cast<int>(n)) == SSL_ERROR_WANT_READ) continue;
        } else {
            n = ::recv(fd, buf, sizeof buf, 0);
        }
        if (n <= 0) {
            // The client closed: keep the connection's record, wait for commands to drain.
            std::lock_guard g(lock_);
            // Commands left over from a client that closed must not run on the next connection.
            // After cut() they do stay queued, and so script the connection that follows.
            commands_.clear();
            return;
        }
        {
            std::lock_guard g(lock_);
            (ssl_ ? received_ : clear_).append(buf, static_cast<std::size_t>(n));
            // Until a handshake succeeds, received_ and clear_ grow alike.
            if (!ssl_) received_.append(buf, static_cast<std::size_t>(n));
        }
        cond_.notify_all();
    }
}

bool LoopbackPeer::writeAll(int fd, const char* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        long n = ssl_ ? SSL_write(ssl_, data + done, static_cast<int>(length - done))
                      : ::send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void LoopbackPeer::send(const std::string& bytes) {
    std::lock_guard g(lock_);
    commands_.push_back([this, bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

void LoopbackPeer::sendSplit(const std::string& bytes, std::size_t piece, int pauseMs) {
    // 10 bytes in pieces of 4 go out as 4, 4 and 2 with two pauses, none after the last. The piece
    // size must be above zero, since the loop advances by it.
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        send(bytes.substr(i, piece));
        if (i + piece < bytes.size()) pause(pauseMs);
    }
}

void LoopbackPeer::flood(std::size_t bytes, char fill) { send(std::string(bytes, fill)); }

void LoopbackPeer::pause(int ms) {
    std::lock_guard g(lock_);
    commands_.push_back([ms](int) {
        // Sleeps on the peer's thread, so nothing is read or written meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    });
}

void LoopbackPeer::startTLS(const std::string& certDir, std::size_t afterClearBytes) {
    std::lock_guard g(lock_);
    commands_.push_back([this, certDir, afterClearBytes](int fd) {
        // The clear part first, and not a byte of the handshake with it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            std::size_t have;
            {
                std::lock_guard g2(lock_);
                // Counts what serve() read before this command came up, so only the rest is waited
                // for.
                have = clear_.size();
            }
            if (have >= afterClearBytes) break;
            if (std::chrono::steady_clock::now() >= end) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[4096];
            // Reads no further than the clear part: with 8 bytes wanted and 3 there, at most 5 are
            // taken. A handshake byte taken here would be lost to SSL_accept.
            long n = ::recv(fd, buf, std::min(sizeof buf, afterClearBytes - have), 0);
            if (n <= 0) return false;
            std::lock_guard g2(lock_);
            clear_.append(buf, static_cast<std::size_t>(n));
            received_.append(buf, static_cast<std::size_t>(n));
        }
        return handshake(fd, certDir);
    });
}

bool LoopbackPeer::handshake(int fd, const std::string& certDir) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx_, (certDir + "/cert.pem").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx_, (certDir + "/key.pem").c_str(), SSL_FILETYPE_PEM);
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd);
    // Keeps a client that sends nothing from blocking the handshake for good: each receive gives
    // up after 5 seconds.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    bool ok = SSL_accept(ssl_) == 1;
    // Errors left in the thread's queue could mislead a later SSL_get_error.
    ERR_clear_error();
    {
        std::lock_guard g(lock_);
        (ok ? tlsDone_ : tlsFailed_) = true;
        // From here received_ holds decrypted bytes only, while clear_ keeps what came before.
        if (ok) received_.clear();
    }
    cond_.notify_all();
    if (!ok) {
        SSL_free(ssl_);
        // run() frees ssl_ when it is set, so null prevents a second free. The context stays for
        // run() to free.
        ssl_ = nullptr;
    }
    return ok;
}

void LoopbackPeer::cut(bool reset) {
    std::lock_guard g(lock_);
    commands_.push_back([reset](int fd) {
        if (reset) {
            linger l{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        // Ends serve(), after which run() closes the socket; with the zero linger set, that close
        // sends the reset.
        return false;
    });
}

bool LoopbackPeer::waitConnected(double seconds) {
    std::unique_lock g(lock_);
    // The count does not go down, so this also holds once a connection has ended.
    return cond_.wait_for(g, std::chrono::duration<double>(seconds), [this] { return connections_ > 0; });
}

bool LoopbackPeer::waitReceived(const std::function<bool(const std::string&)>& done, double seconds) {
    std::unique_lock g(lock_);
    // done runs with lock_ held, so it must not call back into the peer. It sees the bytes so far,
    // not just new ones, and is asked again after each wake-up.
    return cond_.wait_for(g, std::chrono::duration<double>(seconds), [&] { return done(received_); });
}

std::string LoopbackPeer::received() const {
    std::lock_guard g(lock_);
    return received_;
}

std::string LoopbackPeer::receivedInClear() const {
    std::lock_guard g(lock_);
    return clear_;
}

bool LoopbackPeer::tlsDone() const {
    std::lock_guard g(lock_);
    return tlsDone_;
}

bool LoopbackPeer::tlsFailed() const {
    std::lock_guard g(lock_);
    return tlsFailed_;
}

int LoopbackPeer::connections() const {
    std::lock_guard g(lock_);
    return connections_;
}
