#pragma once
// RabbitMQ from Debian as the presence broker of the tests, with its STOMP
// plugin: a child process with its own node name, port mapper, ports, data
// folder and configuration in a temporary folder; no system service. STOMP
// over TLS on stompsPort() with a self-signed certificate for 127.0.0.1
// (caFile()), plain STOMP on stompPort() for the server side of the tests.
// Users are loaded at start: the given ones and "pusher" (kPusherPassword).
// `available()` is false, with the reason in problem(), when the package is
// missing or the broker did not come up; the folder and the processes go in
// the destructor.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class RabbitTestBroker {
public:
    struct User {
        std::string name, password;
    };
    static constexpr const char* kPusher = "pusher";
    static constexpr const char* kPusherPassword = "pusher-secret";

    explicit RabbitTestBroker(std::vector<User> users);
    ~RabbitTestBroker();
    RabbitTestBroker(const RabbitTestBroker&) = delete;
    RabbitTestBroker& operator=(const RabbitTestBroker&) = delete;

    bool available() const { return serverPid_ > 0; }
    const std::string& problem() const { return problem_; }
    int stompsPort() const { return stomps_; }
    int stompPort() const { return stomp_; }
    std::string caFile() const { return dir_ + "/cert.pem"; }
    // Seconds the last start took.
    double startSeconds() const { return startSeconds_; }

    // Messages waiting in a queue and delivered but not acknowledged, as the
    // broker's own tool reports them (takes a second or two).
    struct QueueCounts {
        bool known = false;
        int ready = 0, unacknowledged = 0;
    };
    QueueCounts queueCounts(const std::string& queue) const;

    // Stops the broker (the connections drop) and starts a new one on the same
    // ports and folder, as a restarted server would be.
    void stop();
    bool start();

private:
    bool writeFiles(const std::vector<User>& users);
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log);
    std::string logTail() const;

    std::string dir_;
    std::string node_;
    int epmd_ = 0, amqp_ = 0, dist_ = 0, stomps_ = 0, stomp_ = 0;
    pid_t epmdPid_ = -1;
    pid_t serverPid_ = -1;
    std::string problem_;
    double startSeconds_ = 0;
    int generation_ = 0;
};
