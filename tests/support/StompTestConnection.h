#pragma once
// A plain blocking STOMP 1.0 connection for the server side of the presence
// tests (pushing to a client's queue, answering piped requests) and for the
// benchmark's reference reader: TCP, or TLS through OpenSSL when a CA file is
// given. Header values of received frames are unescaped ("\c", "\n", "\\"):
// the broker escapes them even on a 1.0 connection.
#include <string>
#include <utility>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class StompTestConnection {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    struct Frame {
        std::string command;
        Headers headers;
        std::string body;
        std::string header(const std::string& name) const;
    };

    StompTestConnection() = default;
    ~StompTestConnection();
    StompTestConnection(const StompTestConnection&) = delete;
    StompTestConnection& operator=(const StompTestConnection&) = delete;

    // Connects, sends CONNECT and waits for CONNECTED (or ERROR: false, the
    // message in error()).
    bool open(int port, const std::string& login, const std::string& passcode, const std::string& caFile = "");
    bool send(const std::string& command, const Headers& headers, const std::string& body = "");
    // The next frame within `seconds`; false on timeout or a closed connection.
    bool readFrame(Frame& frame, double seconds);
    void close();
    const std::string& error() const { return error_; }

    static std::string unescape(const std::string& value);

private:
    bool writeAll(const std::string& bytes);
    long readSome(char* buf, std::size_t len, double seconds);

    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::string buffer_;
    std::string error_;
};
