/*
 * Speaks STOMP over one blocking loopback socket, with TLS laid over it when a CA file is given.
 * open() has to succeed before frames can pass: it connects, logs in and leaves fd_, and ssl_ for
 * TLS, set for the calls that follow. Outgoing frames are built whole and pushed out by writeAll.
 * Incoming bytes gather in buffer_ until readFrame can cut a frame from them, and what lies beyond
 * it waits there for the next call.
 */
#include "StompTestConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// The first match wins when a name is repeated; a missing header gives the same empty string as an
// empty one.
std::string StompTestConnection::Frame::header(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (k == name) return v;
    return "";
}

StompTestConnection::~StompTestConnection() { close(); }

std::string StompTestConnection::unescape(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. Other escaped characters
        // stand for themselves, which is also how a doubled backslash becomes one: "a\cb\\" turns
        // into "a:b\".
        if (value[i] == '\\' && i + 1 < value.size()) {
            char c = value[++i];
            out += c == 'c' ? ':' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += value[i];
        }
    }
    return out;
}

bool StompTestConnection::open(int port, const std::string& login, const std::string& passcode,
                               const std::string& caFile) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error_ = "connect failed";
        close();
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!caFile.empty()) {
        ctx_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr);
        ssl_ = SSL_new(ctx_);
        // Makes the handshake also check that the certificate names this address; verifying the
        // chain alone would accept any certificate the CA signed.
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
        SSL_set_fd(ssl_, fd_);
        if (SSL_connect(ssl_) != 1) {
            error_ = "TLS handshake failed";
            close();
            return false;
        }
    }
    if (!send("CONNECT", {{"login", login}, {"passcode", passcode}})) return false;
    Frame f;
    // A generous wait: it ends as soon as the broker answers, and only a broker
    // that never does should fail here, not a slow one on a loaded machine.
    if (!readFrame(f, 60) || f.command != "CONNECTED") {
        // After a timeout readFrame has left f reset, so its command is empty and the general
        // message is used.
        error_ = f.command == "ERROR" ? f.header("message") : "no CONNECTED";
        close();
        return false;
    }
    return true;
}

void StompTestConnection::close() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    ssl_ = nullptr;
    ctx_ = nullptr;
    // SSL_set_fd leaves the socket with its caller, so SSL_free has not closed it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Bytes left from this connection must not be read as the start of a frame on the next.
    buffer_.clear();
}

bool StompTestConnection::writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Either call may take only part of the bytes, so the loop carries on from done.
        // MSG_NOSIGNAL turns a broken connection into an error return instead of SIGPIPE.
        long n = ssl_ ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                      : ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool StompTestConnection::send(const std::string& command, const Headers& headers, const std::string& body) {
    if (fd_ < 0) return false;
    std::string frame = command + "\n";
    for (auto& [k, v] : headers) frame += k + ":" + v + "\n";
    frame += "\n" + body;
    frame.push_back('\0');
    return writeAll(frame);
}

// A result of 0 means nothing to hand over yet and lets readFrame try again; a negative one makes
// it give up.
long StompTestConnection::readSome(char* buf, std::size_t len, double seconds) {
    // Bytes OpenSSL has already decrypted no longer show on the socket, so poll could wait out its
    // time while they lie ready.
    if (ssl_ && SSL_pending(ssl_) > 0) return SSL_read(ssl_, buf, static_cast<int>(len));
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return 0;
    long n = ssl_ ? SSL_read(ssl_, buf, static_cast<int>(len)) : ::recv(fd_, buf, len, 0);
    if (ssl_ && n <= 0 && SSL_get_error(ssl_, static_cast<int>(n)) == SSL_ERROR_WANT_READ) return 0;
    return n <= 0 ? -1 : n;
}

bool StompTestConnection::readFrame(Frame& frame, double seconds) {
    frame = Frame();
    if (fd_ < 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t nul;
    for (;;) {
        // Line ends between frames belong to no frame and would otherwise become an empty command.
        std::size_t skip = buffer_.find_first_not_of("\r\n");
        buffer_.erase(0, skip == std::string::npos ? buffer_.size() : skip);
        nul = buffer_.find('\0');
        if (nul != std::string::npos) break;
        // The deadline is checked only after the buffer, so a complete frame already received is
        // returned even when seconds is 0.
        double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        char buf[16384];
        long n = readSome(buf, sizeof buf, left);
        if (n < 0) return false;
        buffer_.append(buf, static_cast<std::size_t>(n));
    }
    std::string text = buffer_.substr(0, nul);
    buffer_.erase(0, nul + 1);
    std::size_t blank = text.find("\n\n");
    std::string head = text.substr(0, blank);
    frame.body = blank == std::string::npos ? "" : text.substr(blank + 2);
    std::size_t lf = head.find('\n');
    frame.command = head.substr(0, lf);
    while (lf != std::string::npos) {
        std::size_t next = head.find('\n', lf + 1);
        std::string line = head.substr(lf + 1, next == std::string::npos ? std::string::npos : next - lf - 1);
        // Only the first colon separates: "destination:/queue/a:b" keeps "/queue/a:b" as its
        // value. A line without a colon is skipped.
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) frame.headers.emplace_back(line.substr(0, colon), unescape(line.substr(colon + 1)));
        lf = next;
    }
    return true;
}
