// Without a usable engine the web view stays a view: every load fails with
// "web engine unavailable" and script answers "". The engine is chosen once
// per process, so the case runs in a child of this program with the engine
// turned off.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "TestPaths.h"
#include "WebKit/UIWebView.h"

namespace {

// Records what the view reports. started is counted so that the test can show that a failing load
// is never announced as started.
class Failures : public UIWebViewDelegate {
public:
    std::vector<std::string> texts;
    int started = 0;
    void webViewDidStartLoad(UIWebView*) override { ++started; }
    void webViewDidFailLoadWithError(UIWebView*, NSError* e) override { texts.push_back(e->localizedDescription()); }
};

// The test launches its own program again, and this variable tells the two roles apart. Unset, or
// set to anything but "none", means the parent.
bool inChild() {
    const char* v = std::getenv("BIRD_WEB_ENGINE");
    return v && std::string(v) == "none";
}

}  // namespace

TEST(WebViewWithoutEngine, EveryLoadFails) {
    if (!inChild()) {
        // The parent's pid is written into the path because /proc/self would name the shell that
        // popen starts. Folding stderr into stdout puts the child's failures into out.
        std::string command = "BIRD_WEB_ENGINE=none /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=WebViewWithoutEngine.EveryLoadFails 2>&1";
        FILE* child = popen(command.c_str(), "r");
        ASSERT_NE(child, nullptr);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, child)) out += buf;
        int status = pclose(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        // A filter that matches no test also exits with 0, so the summary line is what proves that
        // the case ran in the child.
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    EXPECT_FALSE(UIWebView::engineAvailable());
    NSAutoreleasePool pool;
    UIWebView* view = NSMakeAutoreleased<UIWebView>([](UIWebView* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 100)); });
    Failures failures;
    view->setDelegate(&failures);
    view->loadRequest(NSURLRequest::requestWithURL("file://" + fixturePath("web/page.html")));
    view->loadHTMLString("<p>hi</p>", "");
    // The deadline turns a missing callback into a failed comparison instead of a hang.
    double until = NSClock::monotonic() + 5;
    while (failures.texts.size() < 2 && NSClock::monotonic() < until) NSRunLoop::mainRunLoop()->runOnce(0.01);
    EXPECT_EQ(failures.texts, (std::vector<std::string>{"web engine unavailable", "web engine unavailable"}));
    EXPECT_EQ(failures.started, 0);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("1 + 1"), "");
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->request(), nullptr);
    // The pool is declared first and so drains last, after failures is gone. The view must not
    // still point at it by then.
    view->setDelegate(nullptr);
}
