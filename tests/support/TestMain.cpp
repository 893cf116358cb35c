// Test programs run on the main thread with an autorelease pool around each
// test, and with a scratch home of their own: no test touches the user's home,
// and tests run side by side never share their saved files (tests that need a
// fresh home set their own).
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSPathUtilities.h"
#include "TestPaths.h"

namespace {

// Takes the home at once, before any test environment starts (those registered
// at load time start first), and keeps the folder as long as gtest keeps its
// environments: until the program's own clean-up has run.
// A death test runs the program again and ends it without clean-up: that run
// takes the home of the run that started it (from the environment) instead of
// making a folder it would never remove.
class ScratchHome : public testing::Environment {
public:
    // The home outlives exit's handlers (the program's own clean-up still
    // writes into it); only a crash removes it early.
    ScratchHome() : home_(false) {
        NSSetHomeDirectory(home_.path());
        setenv(kVariable, home_.path().c_str(), 1);
        // The game started by a test without a home of its own takes this one too.
        setenv("BIRD_HOME", home_.path().c_str(), 0);
    }
    static constexpr const char* kVariable = "BIRD_TEST_PROGRAM_HOME";

private:
    ScratchDir home_;
};

// ThreadSanitizer turns vfork into its own fork, which reports a call unsafe in
// a signal handler and ends the child before it can start rm: it gets the
// kernel's fork, which it does not see. Everything else keeps vfork, which
// copies nothing.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BIRD_TEST_RAW_FORK 1
#endif
#endif
// The scratch folders this process made and still holds, removed with rm(1)
// started through vfork and execve: the dying process neither allocates nor
// takes a lock it may already hold. A folder another process made (a parent
// that forked a death test) is left to that process.
void removeScratchFolders(bool crashed) {
    static const char* argv[ScratchRegistry::kSlots + 4];
    int n = 0;
    argv[n++] = "rm";
    argv[n++] = "-rf";
    argv[n++] = "--";
    const pid_t self = getpid();
    for (int i = 0; i < ScratchRegistry::kSlots; ++i) {
        ScratchRegistry::Slot& slot = ScratchRegistry::slots()[i];
        if (slot.owner.load(std::memory_order_acquire) == self && (crashed || slot.atExit)) argv[n++] = slot.path;
    }
    argv[n] = nullptr;
    if (n == 3) return;
    // vfork's child shares this frame: it is called here, never in a helper
    // the child would return from.
#ifdef BIRD_TEST_RAW_FORK
    pid_t child = static_cast<pid_t>(syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, 0));
#else
    pid_t child = vfork();
#endif
    if (child == 0) {
        execve("/bin/rm", const_cast<char* const*>(argv), environ);
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

struct sigaction g_previous[NSIG];

void onFatalSignal(int signal) {
    removeScratchFolders(true);
    // Then whatever the signal did before (its default action: the program
    // still ends as it would have, with the same status).
    sigaction(signal, &g_previous[signal], nullptr);
    raise(signal);
}

// A test program that dies still leaves no scratch folder behind. With a
// sanitizer the faults are its to report, and it tells us before it exits.
void removeScratchFoldersOnEveryEnd() {
    // SIGPIPE keeps the disposition the code under test gives it.
    std::vector<int> signals = {SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM};
    if (__sanitizer_set_death_callback) {
        __sanitizer_set_death_callback([] { removeScratchFolders(true); });
    } else {
        for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signals.push_back(s);
    }
    for (int s : signals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        sigaction(s, nullptr, &g_previous[s]);
        // A signal the program (or its parent) chose to ignore stays ignored.
        if (g_previous[s].sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
    // exit() inside a test (a death test's child) unwinds nothing either.
    std::atexit([] { removeScratchFolders(false); });
}

class PoolPerTest : public testing::EmptyTestEventListener {
    NSAutoreleasePool* pool_ = nullptr;
    void OnTestStart(const testing::TestInfo&) override { pool_ = new NSAutoreleasePool; }
    void OnTestEnd(const testing::TestInfo&) override {
        delete pool_;
        pool_ = nullptr;
    }
};

// GoogleTest's pattern match: '*' any run of characters, '?' any one.
bool matchesPattern(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') return matchesPattern(pattern + 1, name) || (*name && matchesPattern(pattern, name + 1));
    return *name && (*pattern == '?' || *pattern == *name) && matchesPattern(pattern + 1, name + 1);
}

// Whether NAME matches one of the ':'-separated PATTERNS.
bool matchesAny(const std::string& patterns, const std::string& name) {
    std::size_t from = 0;
    while (from <= patterns.size()) {
        std::size_t to = patterns.find(':', from);
        if (to == std::string::npos) to = patterns.size();
        if (matchesPattern(patterns.substr(from, to - from).c_str(), name.c_str())) return true;
        from = to + 1;
    }
    return false;
}

// CTest runs a program in parts (BIRD_TEST_PART="K/N"): part K runs the K-th of
// N runs of consecutive tests in the program's own order, so that each test
// follows the test it follows when the program runs whole. The parts are cut
// from the tests the given filter selects (a part never runs a test the filter
// leaves out). The variable is dropped at once, so that the processes a test
// starts (death tests among them) run as asked.
void keepTestPart() {
    const char* part = getenv("BIRD_TEST_PART");
    if (!part) return;
    int k = 0, n = 0;
    char end = 0;
    if (sscanf(part, "%d/%d%c", &k, &n, &end) != 2 || n < 1 || k < 1 || k > n) {
        fprintf(stderr, "BIRD_TEST_PART must be K/N with 1 <= K <= N, not \"%s\"\n", part);
        exit(2);
    }
    unsetenv("BIRD_TEST_PART");
    const std::string given = GTEST_FLAG_GET(filter);
    const std::size_t dash = given.find('-');
    std::string positive = given.substr(0, dash);
    if (positive.empty()) positive = "*";
    const std::string negative = dash == std::string::npos ? "" : given.substr(dash + 1);
    std::vector<std::string> names;
    testing::UnitTest* unit = testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const testing::TestSuite* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const std::string name = std::string(suite->name()) + "." + suite->GetTestInfo(j)->name();
            if (matchesAny(positive, name) && !(!negative.empty() && matchesAny(negative, name)))
                names.push_back(name);
        }
    }
    const std::size_t from = names.size() * (k - 1) / n, to = names.size() * k / n;
    std::string filter;
    for (std::size_t i = from; i < to; ++i) filter += (filter.empty() ? "" : ":") + names[i];
    // A part with no test of its own runs none.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

// A helper process a test leaves behind (a web engine's) would keep CTest's
// output pipe open after the program ends, and CTest would wait for it until
// the time limit: the program's remaining children end with it.
void endLeftoverChildren() {
    DIR* proc = opendir("/proc");
    if (!proc) return;
    const pid_t self = getpid();
    std::vector<pid_t> children;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
        if (pid <= 0) continue;
        FILE* stat = fopen(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), "r");
        if (!stat) continue;
        char line[1024] = {};
        const bool read = fgets(line, sizeof line, stat) != nullptr;
        fclose(stat);
        // The parent follows the command name, which may hold spaces: "PID (NAME) STATE PPID ...".
        const char* close = read ? strrchr(line, ')') : nullptr;
        char state = 0;
        int parent = 0;
        if (close && sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == self) children.push_back(pid);
    }
    closedir(proc);
    for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Mesa's software rasterizer draws on the calling thread: no driver
    // threads alive at exit for the leak checker to trip over, and no
    // oversubscription when tests run side by side.
    setenv("LP_NUM_THREADS", "0", 0);
    // Nothing a test starts (the game as a child too) connects off this machine.
    setenv("BIRD_NETWORK", "loopback", 0);
    // A web page's script answers within two seconds on a quiet machine; a
    // loaded one can starve the web process for longer than that.
    setenv("BIRD_WEBVIEW_SCRIPT_WAIT", "10", 0);
    removeScratchFoldersOnEveryEnd();
    testing::InitGoogleTest(&argc, argv);
    keepTestPart();
    testing::UnitTest::GetInstance()->listeners().Append(new PoolPerTest);
    if (const char* inherited = getenv(ScratchHome::kVariable)) NSSetHomeDirectory(inherited);
    else testing::AddGlobalTestEnvironment(new ScratchHome);
    const int result = RUN_ALL_TESTS();
    endLeftoverChildren();
    return result;
}
