/*
 * Runs a real nginx as a child process for tests. The constructor fills a temporary folder with
 * documents, a password file and a configuration, forks nginx and probes its port until a
 * connection succeeds. When nginx is missing, gets no folder or does not come up, `pid_` is left
 * at -1 and `problem_` says why, so callers look at available() before using url(). The destructor
 * ends the process first and removes the folder after it.
 */
#include "NginxTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LoopbackSocket.h"

namespace {
// The listener is there to learn a number the system has free; it is closed again so that nginx
// can bind that port itself.
int freePort() {
    int port = 0;
    ::close(listenOnLoopback(&port));
    return port;
}

// One connection attempt, closed at once: it shows that the port is listening without sending a
// request.
bool accepting(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

NginxTestServer::NginxTestServer() {
    const char* binary = "/usr/sbin/nginx";
    if (::access(binary, X_OK) != 0) {
        problem_ = "nginx is not installed";
        return;
    }
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
    std::string templ = (std::filesystem::temp_directory_path() / "nginx-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        problem_ = "no temporary folder";
        return;
    }
    dir_ = templ;
    std::filesystem::create_directories(dir_ + "/html/files");
    std::filesystem::create_directories(dir_ + "/html/protected");
    std::filesystem::create_directories(dir_ + "/tmp");
    write(dir_ + "/html/files/a.txt", "hello from nginx\n");
    // About 769 kB, far over the configuration's gzip_min_length of 100, while the 17 bytes of
    // a.txt stay under it: a file for each side of the compression rule.
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + " of a compressible text file\n";
    write(dir_ + "/html/files/big.txt", big);
    write(dir_ + "/html/protected/secret.txt", "the secret\n");
    write(dir_ + "/htpasswd", "ann:{PLAIN}secret\n");
    port_ = freePort();
    // With master_process and daemon off, nginx stays the very process that was forked, so `pid_`
    // is the one to signal and wait for.
    std::string conf =
        "worker_processes 1;\n"
        "master_process off;\n"
        "daemon off;\n"
        "pid " + dir_ + "/nginx.pid;\n"
        "error_log " + dir_ + "/error.log;\n"
        "events { worker_connections 64; }\n"
        "http {\n"
        "  access_log off;\n"
        "  client_body_temp_path " + dir_ + "/tmp;\n"
        "  proxy_temp_path " + dir_ + "/tmp;\n"
        "  fastcgi_temp_path " + dir_ + "/tmp;\n"
        "  uwsgi_temp_path " + dir_ + "/tmp;\n"
        "  scgi_temp_path " + dir_ + "/tmp;\n"
        "  keepalive_timeout 30;\n"
        "  keepalive_requests 100;\n"
        "  gzip on; gzip_types text/plain; gzip_min_length 100;\n"
        "  types { text/plain txt; }\n"
        "  server {\n"
        "    listen 127.0.0.1:" + std::to_string(port_) + ";\n"
        "    root " + dir_ + "/html;\n"
        "    location /protected/ { auth_basic \"nginx test\"; auth_basic_user_file " + dir_ + "/htpasswd; }\n"
        "    location = /moved { return 301 /files/a.txt; }\n"
        "    location = /loop { return 302 /loop; }\n"
        "  }\n"
        "}\n";
    write(dir_ + "/nginx.conf", conf);
    pid_ = ::fork();
    if (pid_ == 0) {
        int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execl(binary, binary, "-p", dir_.c_str(), "-c", (dir_ + "/nginx.conf").c_str(), "-e",
                (dir_ + "/error.log").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Ten seconds with a probe about every 20 ms. A child that has already exited ends the wait
    // early, and the error log then supplies the reason.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (accepting(port_)) return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream log(dir_ + "/error.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    problem_ = "nginx did not start: " + text;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // Makes available() false and keeps the destructor from signalling this process id.
    pid_ = -1;
}

NginxTestServer::~NginxTestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // 0 means that nginx is still running; after five seconds SIGKILL follows, and the waitpid
        // after it leaves no zombie.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!dir_.empty()) {
        // With an error_code a failed removal is reported there and not thrown out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string NginxTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}
