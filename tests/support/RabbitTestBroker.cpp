/*
 * Runs a private RabbitMQ node and its port mapper as child processes for tests. The constructor
 * picks the ports, writes certificate, configuration and user definitions into a temporary folder
 * and calls start(), which spawns the processes and waits until a user can log in on both STOMP
 * listeners. stop() ends the broker alone, so a later start() comes back on the same ports with
 * the same files. `serverPid_` carries the state: above zero the broker is up, and after a failure
 * `problem_` holds the reason.
 */
#include "RabbitTestBroker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "LoopbackSocket.h"
#include "StompTestConnection.h"
#include "TestCertificate.h"

namespace {
const char* kServer = "/usr/lib/rabbitmq/bin/rabbitmq-server";

// Binds a port to learn a free number and closes it again, so that the broker or the port mapper
// can bind it.
int freePort() {
    int port = 0;
    ::close(listenOnLoopback(&port));
    return port;
}

// A bare connection attempt, cheaper than a login: start() uses it to put off the STOMP probes
// until both ports listen.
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

// EVP_EncodeBlock writes a NUL after the text, hence the extra byte, which the resize cuts off
// again. For 36 bytes the buffer has 4 * 12 + 1 = 49 characters and the result 48.
std::string base64(const unsigned char* bytes, int length) {
    std::string out(static_cast<std::size_t>(4 * ((length + 2) / 3)) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, length);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// RabbitMQ's stored form: Base64(salt + SHA-256(salt + password)), 4-byte salt.
std::string passwordHash(const std::string& password) {
    // Four bytes of salt followed by the 32 bytes of the digest. The salt stays in front in the
    // stored form, because the broker needs it to repeat the hash at a login.
    unsigned char buf[4 + 32];
    RAND_bytes(buf, 4);
    std::string salted(reinterpret_cast<char*>(buf), 4);
    salted += password;
    unsigned int len = 0;
    EVP_Digest(salted.data(), salted.size(), buf + 4, &len, EVP_sha256(), nullptr);
    return base64(buf, 36);
}

// Escapes the quote and the backslash and copies the rest as it is, so names are expected to hold
// no control characters.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Polls every 50 ms and reaps the child when it exits. ECHILD, a child that was reaped before,
// counts as gone too.
bool waitExit(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void terminate(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // The broker gets 15 seconds to shut down in order. After that the negative id reaches the
    // whole group that spawn() made, so that the VM does not outlive its wrapper script.
    if (!waitExit(pid, 15)) {
        ::kill(-pid, SIGKILL);  // its own process group: the wrapper and the VM
        ::kill(pid, SIGKILL);
        waitExit(pid, 5);
    }
}
}  // namespace

RabbitTestBroker::RabbitTestBroker(std::vector<User> users) {
    if (::access(kServer, X_OK) != 0 || ::access("/usr/bin/epmd", X_OK) != 0) {
        problem_ = "rabbitmq-server is not installed";
        return;
    }
    std::string templ = (std::filesystem::temp_directory_path() / "rabbit-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        problem_ = "no temporary folder";
        return;
    }
    dir_ = templ;
    // "rabbit-test-" has 12 characters, so substr(12) leaves the random ending that mkdtemp chose.
    // With the process id it keeps the node names of brokers running side by side apart.
    node_ = "birdtest" + std::to_string(getpid()) + "_" + std::filesystem::path(dir_).filename().string().substr(12) +
            "@localhost";
    epmd_ = freePort();
    amqp_ = freePort();
    dist_ = freePort();
    stomps_ = freePort();
    stomp_ = freePort();
    // Added before the definitions are written, because start() logs in as this user to tell that
    // the broker is ready.
    users.push_back({kPusher, kPusherPassword});
    if (!TestCertificate::make(dir_)) {
        problem_ = "could not make the broker's certificate";
        return;
    }
    if (!writeFiles(users)) {
        problem_ = "could not write the broker's files";
        return;
    }
    start();
}

bool RabbitTestBroker::writeFiles(const std::vector<User>& users) {
    std::filesystem::create_directories(dir_ + "/home");
    std::ofstream conf(dir_ + "/rabbitmq.conf");
    conf << "listeners.tcp.default = 127.0.0.1:" << amqp_ << "\n"
         << "stomp.listeners.tcp.1 = 127.0.0.1:" << stomp_ << "\n"
         << "stomp.listeners.ssl.1 = 127.0.0.1:" << stomps_ << "\n"
         << "ssl_options.certfile = " << dir_ << "/cert.pem\n"
         << "ssl_options.keyfile = " << dir_ << "/key.pem\n"
         << "ssl_options.verify = verify_none\n"
         << "ssl_options.fail_if_no_peer_cert = false\n"
         << "loopback_users = none\n"
         << "load_definitions = " << dir_ << "/defs.json\n"
         << "log.console = false\n"
         << "log.file.level = warning\n";
    // This file and advanced.config hold Erlang terms, each closed by a full stop. Naming them in
    // the environment keeps the node off the system's own files.
    std::ofstream(dir_ + "/enabled_plugins") << "[rabbitmq_stomp].\n";
    std::ofstream(dir_ + "/advanced.config") << "[].\n";
    std::ostringstream defs;
    defs << "{\"vhosts\":[{\"name\":\"/\"}],\"users\":[";
    for (std::size_t i = 0; i < users.size(); ++i)
        defs << (i ? "," : "") << "{\"name\":" << jsonString(users[i].name)
             << ",\"password_hash\":" << jsonString(passwordHash(users[i].password))
             << ",\"hashing_algorithm\":\"rabbit_password_hashing_sha256\",\"tags\":\"\"}";
    defs << "],\"permissions\":[";
    for (std::size_t i = 0; i < users.size(); ++i)
        defs << (i ? "," : "") << "{\"user\":" << jsonString(users[i].name)
             << ",\"vhost\":\"/\",\"configure\":\".*\",\"write\":\".*\",\"read\":\".*\"}";
    defs << "]}\n";
    std::ofstream(dir_ + "/defs.json") << defs.str();
    return conf.good();
}

pid_t RabbitTestBroker::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& log) {
    // The parent returns here with the child's id, or -1 when fork failed; the rest of the
    // function runs in the child and ends in execv or _exit.
    pid_t pid = fork();
    if (pid != 0) return pid;
    // A group of its own, with the child's id as its number, lets terminate() reach the processes
    // the child starts.
    setpgid(0, 0);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // putenv keeps the pointer and makes no copy; the strings in `env` stay alive until execv
    // replaces the process.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

bool RabbitTestBroker::start() {
    // A second call on a running broker changes nothing and returns true; without a folder there
    // is nothing to start from.
    if (dir_.empty() || serverPid_ > 0) return serverPid_ > 0;
    const auto t0 = std::chrono::steady_clock::now();
    // Gives this start a data folder of its own: "mnesia1" for the first, "mnesia2" after a
    // restart. Queues and messages of the earlier run are therefore not carried over, and the
    // users come from defs.json again.
    ++generation_;
    const std::string ep = std::to_string(epmd_);
    // stop() leaves the port mapper running, so a restart finds it and does not spawn a second one
    // on the same port.
    if (epmdPid_ <= 0) epmdPid_ = spawn({"/usr/bin/epmd", "-port", ep}, {}, dir_ + "/epmd.log");
    std::vector<std::string> env = {
        "HOME=" + dir_ + "/home",
        "ERL_EPMD_PORT=" + ep,
        "RABBITMQ_NODENAME=" + node_,
        "RABBITMQ_NODE_IP_ADDRESS=127.0.0.1",
        "RABBITMQ_NODE_PORT=" + std::to_string(amqp_),
        "RABBITMQ_DIST_PORT=" + std::to_string(dist_),
        "RABBITMQ_CONFIG_FILE=" + dir_ + "/rabbitmq.conf",
        "RABBITMQ_ENABLED_PLUGINS_FILE=" + dir_ + "/enabled_plugins",
        "RABBITMQ_MNESIA_BASE=" + dir_ + "/mnesia" + std::to_string(generation_),
        "RABBITMQ_LOG_BASE=" + dir_ + "/log",
        "RABBITMQ_PID_FILE=" + dir_ + "/rabbit.pid",
        "RABBITMQ_CONF_ENV_FILE=/dev/null",
        "RABBITMQ_ADVANCED_CONFIG_FILE=" + dir_ + "/advanced.config",
    };
    serverPid_ = spawn({kServer}, env, dir_ + "/server.log");
    const auto deadline = t0 + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Listening comes before the users are loaded: ready once one logs in,
        // on both listeners (the first TLS login loads the broker's TLS code,
        // which on a busy machine takes longer than a test's wait).
        StompTestConnection probe, tlsProbe;
        if (accepting(stomps_) && accepting(stomp_) && probe.open(stomp_, kPusher, kPusherPassword) &&
            tlsProbe.open(stomps_, kPusher, kPusherPassword, caFile())) {
            startSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            problem_.clear();
            return true;
        }
        int status;
        // The broker ended by itself. It has just been reaped, so the id is cleared here and
        // terminate() below is skipped.
        if (waitpid(serverPid_, &status, WNOHANG) == serverPid_) {
            serverPid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    problem_ = "the broker did not come up: " + logTail();
    if (serverPid_ > 0) terminate(serverPid_);
    serverPid_ = -1;
    return false;
}

// Asks rabbitmqctl through a shell. `known` stays false when the broker is down, the tool cannot
// be run or the queue is not in its list, which tells a missing queue from an empty one.
RabbitTestBroker::QueueCounts RabbitTestBroker::queueCounts(const std::string& queue) const {
    QueueCounts counts;
    if (serverPid_ <= 0) return counts;
    // The same HOME as the broker's gives the tool the same Erlang cookie, without which the node
    // would refuse it; the port leads it to this broker's own mapper.
    const std::string command = "env HOME=" + dir_ + "/home ERL_EPMD_PORT=" + std::to_string(epmd_) +
                                " RABBITMQ_CONF_ENV_FILE=/dev/null /usr/lib/rabbitmq/bin/rabbitmqctl -n " + node_ +
                                " -q list_queues name messages_ready messages_unacknowledged 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return counts;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        std::istringstream in(line);
        std::string name;
        int ready = 0, unacked = 0;
        // A line such as "mcp 3 1" gives 3 ready and 1 unacknowledged; lines without a name and
        // two numbers are passed over.
        if (in >> name >> ready >> unacked && name == queue) {
            counts.known = true;
            counts.ready = ready;
            counts.unacknowledged = unacked;
        }
    }
    pclose(p);
    return counts;
}

void RabbitTestBroker::stop() {
    terminate(serverPid_);
    serverPid_ = -1;
}

// Joins the server's output and the files of its log folder, in the order the folder lists them,
// and keeps the last 2000 characters for `problem_`.
std::string RabbitTestBroker::logTail() const {
    std::string all;
    for (const char* name : {"/server.log"}) {
        std::ifstream in(dir_ + name);
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
    }
    std::error_code ec;
    // With the error_code a log folder that was not created yet gives an empty loop, not an
    // exception.
    for (auto& f : std::filesystem::directory_iterator(dir_ + "/log", ec)) {
        std::ifstream in(f.path());
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
    }
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

RabbitTestBroker::~RabbitTestBroker() {
    // The broker goes before its port mapper, and both before the folder they write to.
    stop();
    terminate(epmdPid_);
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}
