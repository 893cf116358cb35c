#pragma once
// Instruction counts by callgrind, which neither the machine's speed nor its
// load moves: a benchmark runs itself (or a side of itself) as a child under
// valgrind and reads the total from callgrind's output. valgrind is a Debian
// package (apt-get install valgrind); without it the counts are skipped.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// valgrind on the PATH; "" when there is none.
inline std::string findValgrind() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/valgrind";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The instructions callgrind counted in `program` run with `arguments`,
// callgrind given `options` besides its output file; -1 when it could not be
// run or the child did not exit with 0.
inline double callgrindInstructions(const std::string& valgrind, const std::vector<std::string>& options,
                                    const std::string& program, const std::vector<std::string>& arguments) {
    char outPath[] = "/tmp/bench-callgrind-XXXXXX";
    const int fd = mkstemp(outPath);
    if (fd < 0) return -1;
    close(fd);
    std::vector<std::string> args{valgrind, "--tool=callgrind", "-q"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(std::string("--callgrind-out-file=") + outPath);
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    double total = -1;
    if (posix_spawn(&pid, valgrind.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        std::ifstream in(outPath);
        std::string line;
        while (WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::getline(in, line))
            if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
                total = std::atof(line.c_str() + line.find(':') + 1);
    }
    std::remove(outPath);
    return total;
}

// The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
inline std::string loadAverages() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace bench
