/*
 * Starts a program with fork and execve and lets a test follow it by polling: wait() collects the
 * exit status, waitForError() watches standard error for a message, and out() and err() read back
 * what has been written so far. The constructor returns at once, so status() and killedBySignal()
 * mean something only after wait() has returned true. A child that is still running when its
 * object goes away is killed and reaped.
 */
#pragma once
// Runs a program as a child process, the way a user or a script does: its
// own arguments, environment and working folder, its output in files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"

extern char** environ;

// `unset` filters only the inherited variables, so a name given in both lists ends up set.
struct ChildOptions {
    std::string cwd = {};                 // empty: ours
    std::vector<std::string> unset = {};  // variables taken out of our environment
    std::vector<std::string> set = {};    // NAME=VALUE added
};

class ChildProcess {
public:
    using Options = ChildOptions;

    // execve does not search PATH, so args[0] has to be a path. The strings and pointer arrays are
    // built before the fork, which leaves the child only system calls to make.
    ChildProcess(const std::vector<std::string>& args, const Options& options = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e, name = entry.substr(0, entry.find('='));
            bool drop = false;
            for (const auto& u : options.unset) drop = drop || name == u;
            // With "PATH=/x" in `set`, the inherited PATH entry is dropped, so the child does not
            // see the name twice.
            for (const auto& s : options.set) drop = drop || name == s.substr(0, s.find('='));
            if (!drop) env.push_back(entry);
        }
        env.insert(env.end(), options.set.begin(), options.set.end());
        std::vector<char*> argv, envp;
        std::vector<std::string> argsCopy = args;
        for (auto& a : argsCopy) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = outputs_.file("stdout"), err = outputs_.file("stderr");

        pid_ = fork();
        if (pid_ == 0) {
            if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0) _exit(127);
            dup2(o, STDOUT_FILENO);
            dup2(e, STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            // Reached only when execve fails; 127 is also what a shell gives for a command not
            // found. _exit skips the exit handlers copied from the test program.
            _exit(127);
        }
    }
    ~ChildProcess() {
        if (pid_ > 0 && !done_) {
            // SIGKILL cannot be caught, so the blocking waitpid after it ends.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `seconds` for the end; false when it still runs.
    bool wait(double seconds = 120) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done_) {
            int status = 0;
            // Polled before the deadline is looked at, so wait(0) still notices a child that has
            // already ended.
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                done_ = true;
                // An exit with 3 gives 3, an end by SIGTERM (15) gives 143; killed_ tells the
                // latter from a program that itself exits with 143.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                killed_ = WIFSIGNALED(status);
            } else if (r < 0 || std::chrono::steady_clock::now() > deadline) {
                return false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return true;
    }
    // Waits until standard error holds `text`; false when the child ends or time runs out first.
    bool waitForError(const std::string& text, double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (err().find(text) != std::string::npos) return true;
            if (wait(0)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void signal(int sig) { kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    // The exit status, or 128 + the signal that killed it.
    int status() const { return status_; }
    bool killedBySignal() const { return killed_; }
    std::string out() const { return read("stdout"); }
    std::string err() const { return read("stderr"); }

private:
    // Opens the file anew on each call, so a running child's output can be read as it grows; a
    // file not yet created reads as empty.
    std::string read(const char* name) const {
        std::ifstream in(outputs_.file(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Destroyed after the destructor's body, so the folder outlasts the child that writes into it.
    ScratchDir outputs_;
    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = -1;
    bool killed_ = false;
};
