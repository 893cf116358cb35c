// The engine's helper processes end with the program, also when it is
// killed: a child of this program shows a page, is killed outright, and its
// helpers must be gone within a bound.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "TestPaths.h"
#include "WebKit/UIWebView.h"

namespace {

// One flag for both outcomes: the child's wait ends on a failed load as well as on a finished one.
class Loaded : public UIWebViewDelegate {
public:
    bool done = false;
    void webViewDidFinishLoad(UIWebView*) override { done = true; }
    void webViewDidFailLoadWithError(UIWebView*, NSError*) override { done = true; }
};

// The processes whose parent is pid.
std::vector<int> childrenOf(int pid) {
    std::vector<int> out;
    for (auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Process directories are named by digits alone. Skipping names such as "self" also keeps
        // std::stoi below from throwing.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and this read; it is then left out.
        if (!std::getline(stat, line)) continue;
        // The program's name stands in parentheses and may hold spaces and parentheses itself, so
        // the fields are counted from the last one: "42 (a) b) S 7" is read from " S 7", state S
        // and parent 7.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid && state != 'Z')
            out.push_back(std::stoi(name));
    }
    return out;
}

// Signal 0 sends nothing and tests whether the process can be signalled.
bool alive(int pid) { return kill(pid, 0) == 0 && std::filesystem::exists("/proc/" + std::to_string(pid)); }

}  // namespace

TEST(WebViewProcesses, EndWithTheProgramWhenItIsKilled) {
    // This test runs in two roles. The parent below starts the same program again with this
    // variable set, and that copy stays in this branch until it is killed.
    if (const char* hold = std::getenv("BIRD_WEB_HOLD"); hold && std::string(hold) == "1") {
        // The child: show a page, say so, and wait to be killed.
        NSAutoreleasePool pool;
        UIWebView* view = NSMakeAutoreleased<UIWebView>([](UIWebView* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 100)); });
        Loaded loaded;
        view->setDelegate(&loaded);
        view->loadRequest(NSURLRequest::requestWithURL("file://" + fixturePath("web/page.html")));
        double until = NSClock::monotonic() + 30;
        while (!loaded.done && NSClock::monotonic() < until) NSRunLoop::mainRunLoop()->runOnce(0.01);
        printf("loaded\n");
        // Standard output is a pipe here and so buffered; without the flush the parent would wait
        // for the line in vain.
        fflush(stdout);
        for (;;) NSRunLoop::mainRunLoop()->runOnce(0.1);
    }
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "web engine unavailable";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        setenv("BIRD_WEB_HOLD", "1", 1);
        execl(self.c_str(), self.c_str(), "--gtest_filter=WebViewProcesses.EndWithTheProgramWhenItIsKilled", nullptr);
        // Reached when execl fails. The pipe's last write end closes with the child, so the
        // parent's reading ends and its assertion reports it.
        _exit(127);
    }
    // While the parent held this end open, fgets would see no end of file from a child that died
    // early.
    close(pipeFds[1]);
    FILE* out = fdopen(pipeFds[0], "r");
    std::string said;
    char buf[256];
    while (said.find("loaded") == std::string::npos && fgets(buf, sizeof buf, out)) said += buf;
    ASSERT_NE(said.find("loaded"), std::string::npos) << said;
    // Taken before the kill: orphans get another parent and could no longer be found by the
    // child's pid.
    std::vector<int> helpers = childrenOf(child);
    EXPECT_FALSE(helpers.empty()) << "the engine started no helper process";
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(out);
    // One deadline shared by all the helpers, not ten seconds for each.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int pid : helpers) {
        while (alive(pid) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(alive(pid)) << "helper " << pid << " outlived the program";
    }
}
