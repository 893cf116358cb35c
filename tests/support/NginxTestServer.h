#pragma once
// nginx as people really run it, on a loopback port, with a configuration of
// our own in a temporary folder: static files (gzip on, ranges, keep-alive
// with a 100-request limit), "/protected/" behind Basic authentication
// (user "ann", password "secret"), "/moved" answering 301 to "/files/a.txt"
// and "/loop" redirecting to itself. `available()` is false when nginx is not
// installed; the folder and the process go in the destructor.
#include <string>
#include <sys/types.h>

class NginxTestServer {
public:
    NginxTestServer();
    ~NginxTestServer();
    NginxTestServer(const NginxTestServer&) = delete;
    NginxTestServer& operator=(const NginxTestServer&) = delete;

    bool available() const { return pid_ > 0; }
    std::string url(const std::string& path) const;
    // The folder served as "/files/".
    std::string filesDirectory() const { return dir_ + "/html/files"; }
    // Why it is not available.
    const std::string& problem() const { return problem_; }

private:
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string problem_;
};
