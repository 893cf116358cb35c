// Test programs run on the main thread with an autorelease pool around each
// test, and with a scratch home of their own: no test touches the user's home,
// and tests run side by side never share their saved files (tests that need a
// fresh home set their own).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
    testing::UnitTest::GetInstance()->listeners().Append(new PoolPerTest);
    if (const char* inherited = getenv(ScratchHome::kVariable)) NSSetHomeDirectory(inherited);
    else testing::AddGlobalTestEnvironment(new ScratchHome);
    return RUN_ALL_TESTS();
}
