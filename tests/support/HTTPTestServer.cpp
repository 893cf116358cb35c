/*
 * Runs the server on one accepting thread plus one worker thread per accepted connection. A worker
 * reads requests off its socket one after another, notes each in the hit counts and last-request
 * table, then passes it to the handler registered for the path, which writes its answer through
 * the Connection. Handlers, counts and the worker list are shared between threads under one mutex,
 * while an atomic stop flag is polled by the loops that wait. Closing and resetting are only
 * marked on the Connection; the worker does the real teardown once the handler has returned.
 */
#include "HTTPTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "LoopbackSocket.h"

namespace {
// A self-signed certificate for 127.0.0.1 made at start (a test must never
// depend on a key kept in the tree).
SSL_CTX* makeServerContext() {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // X.509 versions count from zero, so 2 means a version 3 certificate.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts an hour in the past, so a small clock difference does not make the
    // certificate "not yet valid"; it ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed. Names, dates and key must be in place before
    // X509_sign, since the signature covers them.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to certificate and key, so the local ones are released
    // here.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ctx;
}

std::string lowerCase(std::string s) {
    // tolower is undefined for negative values, hence the cast for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

const char* HTTPTestServer::reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 407: return "Proxy Authentication Required";
        case 500: return "Internal Server Error";
        // Codes without an entry, such as the 502 that tunnel() sends, still get a well-formed
        // status line.
        default: return "Status";
    }
}

// Names match without case and the first match wins; an absent header and an empty one both give
// "".
std::string HTTPTestServer::Request::header(const std::string& name) const {
    for (auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

// Loops because one write may take only part of the bytes. A failure also marks the connection
// closed, which ends the loop in serve() after the handler returns.
bool HTTPTestServer::Connection::send(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        long n;
        // MSG_NOSIGNAL on the plain socket turns a vanished peer into an error return instead of a
        // SIGPIPE that would kill the test process.
        if (ssl_) n = SSL_write(static_cast<SSL*>(ssl_), bytes.data() + at, static_cast<int>(bytes.size() - at));
        else n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) {
            open_ = false;
            return false;
        }
        at += static_cast<size_t>(n);
    }
    return true;
}

bool HTTPTestServer::Connection::respond(int status, const std::string& body,
                                         const std::vector<std::pair<std::string, std::string>>& headers, bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    bool haveLength = false;
    for (auto& [n, v] : headers) {
        head += n + ": " + v + "\r\n";
        // A handler that gives its own length or transfer encoding suppresses the computed one, so
        // it can misstate the size: a 5-byte body under "Content-Length: 10" goes out as given.
        if (strcasecmp(n.c_str(), "Content-Length") == 0 || strcasecmp(n.c_str(), "Transfer-Encoding") == 0)
            haveLength = true;
    }
    if (!haveLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "X-Connection: " + std::to_string(number_) + "\r\n";
    if (close) head += "Connection: close\r\n";
    head += "\r\n";
    bool ok = send(head + body);
    if (close) open_ = false;
    return ok;
}

// Sends nothing itself; serve() reads the flag at teardown, skips the TLS goodbye and closes with
// a reset.
void HTTPTestServer::Connection::reset() {
    reset_ = true;
    open_ = false;
}

bool HTTPTestServer::Connection::pause(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (stopping()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stopping();
}

bool HTTPTestServer::Connection::stopping() const { return server_->stopping_; }

HTTPTestServer::HTTPTestServer(bool tls) : HTTPTestServer(tls, 0) {}

// The thread starts last, because acceptLoop() uses the listening socket and its workers use the
// TLS context.
HTTPTestServer::HTTPTestServer(bool tls, int port) : tls_(tls) {
    if (tls_) sslContext_ = makeServerContext();
    listenFd_ = listenOnLoopback(&port_, 128, port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The order matters. The acceptor is joined first, so no worker can be added after the list is
// taken. The workers are then joined without the lock, because serve() needs it to finish a
// request in progress.
HTTPTestServer::~HTTPTestServer() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> g(lock_);
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listenFd_);
    if (sslContext_) SSL_CTX_free(static_cast<SSL_CTX*>(sslContext_));
}

void HTTPTestServer::handle(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> g(lock_);
    handlers_[path] = std::move(handler);
}

void HTTPTestServer::handleUnknown(Handler handler) {
    std::lock_guard<std::mutex> g(lock_);
    unknownHandler_ = std::move(handler);
}

std::string HTTPTestServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// Counts requests as they are read, before the handler runs, and includes those answered with 404.
// A CONNECT is counted under its "host:port" target.
int HTTPTestServer::hits(const std::string& path) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

HTTPTestServer::Request HTTPTestServer::lastRequest(const std::string& path) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = last_.find(path);
    return it == last_.end() ? Request() : it->second;
}

void HTTPTestServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms timeout bounds how long the destructor waits for this loop to notice the stop
        // flag.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Incremented before use, so the first connection is number 1.
        int number = ++accepted_;
        std::lock_guard<std::mutex> g(lock_);
        workers_.emplace_back([this, fd, number] { serve(fd, number); });
    }
}

// Returns the bytes read, -2 when nothing came within the timeout, and 0 or another negative value
// when the connection ended or failed.
long HTTPTestServer::recvSome(Connection& c, char* buf, std::size_t len, int timeoutMs) {
    // OpenSSL may already hold decrypted bytes that poll() cannot see on the socket; without this
    // check they could wait until the peer sent more.
    if (c.ssl_ && SSL_pending(static_cast<SSL*>(c.ssl_)) > 0)
        return SSL_read(static_cast<SSL*>(c.ssl_), buf, static_cast<int>(len));
    pollfd p{c.fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r == 0) return -2;  // nothing yet
    if (r < 0) return -1;
    if (c.ssl_) return SSL_read(static_cast<SSL*>(c.ssl_), buf, static_cast<int>(len));
    return ::recv(c.fd_, buf, len, 0);
}

// Bytes past the end of the request stay in `buffer` for the next call, so pipelined requests are
// kept. False means the connection cannot go on: peer gone, server stopping, head too large or
// request line malformed.
bool HTTPTestServer::readRequest(Connection& c, std::string& buffer, Request& out) {
    char buf[16384];
    // Appends what arrives next; false when the peer is gone or the server stops.
    auto readMore = [&] {
        while (!stopping_) {
            long n = recvSome(c, buf, sizeof buf, 20);
            if (n == -2) continue;
            if (n <= 0) return false;
            buffer.append(buf, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    size_t end;
    // The buffer is searched before reading, as a previous read may have brought the whole head.
    // The 1 MiB limit stops a head that never ends.
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (buffer.size() > (1u << 20) || !readMore()) return false;
    std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // Splits at the first and last space, so "GET /a b HTTP/1.1" gives the target "/a b"; a line
    // with fewer than two spaces is refused.
    size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return false;
    out = Request();
    out.method = requestLine.substr(0, s1);
    out.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    out.version = requestLine.substr(s2 + 1);
    std::string target = out.target;
    if (target.compare(0, 7, "http://") == 0 || target.compare(0, 8, "https://") == 0) {
        size_t slash = target.find('/', target.find("//") + 2);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    size_t q = target.find('?');
    out.path = target.substr(0, q);
    out.query = q == std::string::npos ? "" : target.substr(q + 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        size_t e = head.find("\r\n", at);
        std::string line = head.substr(at, e == std::string::npos ? std::string::npos : e - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string v = line.substr(colon + 1);
            // A value of only spaces gives npos here, which erases it entirely.
            v.erase(0, v.find_first_not_of(' '));
            out.headers.emplace_back(line.substr(0, colon), v);
        }
        if (e == std::string::npos) break;
        at = e + 2;
    }
    std::string length = out.header("Content-Length");
    size_t want = length.empty() ? 0 : std::stoul(length);
    // Chunked encoding takes precedence over any Content-Length.
    if (lowerCase(out.header("Transfer-Encoding")) == "chunked") {
        // Chunked uploads: read chunks until the empty one.
        while (true) {
            size_t le;
            while ((le = buffer.find("\r\n")) == std::string::npos)
                if (!readMore()) return false;
            size_t size = std::stoul(buffer.substr(0, le), nullptr, 16);
            // Waits for size line, data and both line ends: for "5\r\nhello\r\n", le is 1 and size
            // 5, so 1 + 2 + 5 + 2 = 10 bytes.
            while (buffer.size() < le + 2 + size + 2)
                if (!readMore()) return false;
            out.body += buffer.substr(le + 2, size);
            buffer.erase(0, le + 2 + size + 2);
            if (size == 0) break;
        }
        return true;
    }
    while (buffer.size() < want)
        if (!readMore()) return false;
    out.body = buffer.substr(0, want);
    buffer.erase(0, want);
    return true;
}

// Only the port of the target is used; the connection goes to loopback whatever host was named, so
// tests stay on this machine. Without a port, 443 is assumed.
void HTTPTestServer::tunnel(Connection& c, const std::string& hostPort) {
    size_t colon = hostPort.rfind(':');
    int port = colon == std::string::npos ? 443 : std::atoi(hostPort.c_str() + colon + 1);
    int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(up, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(up);
        c.respond(502, "no upstream", {}, true);
        return;
    }
    c.send("HTTP/1.1 200 Connection established\r\n\r\n");
    char buf[16384];
    while (!stopping_) {
        pollfd p[2] = {{c.fd_, POLLIN, 0}, {up, POLLIN, 0}};
        if (::poll(p, 2, 20) <= 0) continue;
        bool done = false;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            long n = ::recv(p[i].fd, buf, sizeof buf, 0);
            // Copies to the opposite socket. An end or error on either side finishes the tunnel
            // for both.
            if (n <= 0 || ::send(p[1 - i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) done = true;
        }
        if (done) break;
    }
    ::close(up);
    c.close();
}

void HTTPTestServer::serve(int fd, int number) {
    Connection c;
    c.server_ = this;
    c.fd_ = fd;
    c.number_ = number;
    int one = 1;
    // Sends small writes at once instead of holding them back to be merged, so pieces a handler
    // sends apart are not delayed.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(static_cast<SSL_CTX*>(sslContext_));
        SSL_set_fd(ssl, fd);
        // A client that rejects the certificate may end here: the connection has been counted as
        // accepted, but no request is recorded.
        if (SSL_accept(ssl) <= 0) {
            SSL_free(ssl);
            ::close(fd);
            return;
        }
        c.ssl_ = ssl;
    }
    std::string buffer;
    int sequence = 0;
    while (c.open_ && !stopping_) {
        Request r;
        if (!readRequest(c, buffer, r)) break;
        r.connection = number;
        r.sequence = sequence++;
        Handler h;
        {
            // The handler is copied under the lock and called without it, so one that stalls does
            // not hold up other connections and may itself call hits() or handle().
            std::lock_guard<std::mutex> g(lock_);
            ++hits_[r.path];
            last_[r.path] = r;
            auto it = handlers_.find(r.method == "CONNECT" ? "CONNECT" : r.path);
            if (it != handlers_.end()) h = it->second;
            else if (r.method != "CONNECT") h = unknownHandler_;
        }
        // The handler may refuse by closing, as respond() does with `close` set; if the connection
        // is still open afterwards, or there is no handler, the tunnel begins. No further request
        // is read either way.
        if (r.method == "CONNECT") {
            if (h) h(r, c);
            if (c.open_) tunnel(c, r.target);
            break;
        }
        if (h) h(r, c);
        else c.respond(404, "not found");
        if (lowerCase(r.header("Connection")) == "close" || r.version == "HTTP/1.0") c.open_ = false;
    }
    if (ssl) {
        if (!c.reset_) SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    if (c.reset_) {
        // A linger time of zero makes close() discard unsent data and send RST instead of FIN.
        linger l{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else {
        ::shutdown(fd, SHUT_WR);
    }
    ::close(fd);
}
