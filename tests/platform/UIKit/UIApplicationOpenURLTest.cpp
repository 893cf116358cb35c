// Addresses handed to the desktop: through xdg-open found on the PATH, logged
// when there is none, refused when empty, shaped like an option or of a
// scheme other than http, https and mailto; the program's own scheme is
// handled inside.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Foundation/NSLog.h"
#include "TestPaths.h"
#include "UIKit/UIApplication.h"

namespace {

// Replaces the PATH of the whole process for the length of a scope. The old value is copied into a
// string because setenv may invalidate the pointer that getenv returned.
class PathSwap {
public:
    explicit PathSwap(const std::string& path) : old_(getenv("PATH") ? getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathSwap() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

// The opener runs as a process of its own, so its output may come after openURL has returned. This
// polls up to 500 times, 10 ms apart, about 5 seconds, and then gives an empty string, which fails
// the comparison.
std::string readWhenThere(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        if (!s.str().empty() && s.str().back() == '\n') return s.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST(UIApplicationOpenURL, RunsXdgOpenWithTheAddressUninterpreted) {
    ScratchDir bin;
    const std::string out = bin.file("opened.txt");
    {
        // The inner scope closes the file before it is made executable and run.
        std::ofstream script(bin.file("xdg-open"));
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << out << "'\n";
    }
    chmod(bin.file("xdg-open").c_str(), 0755);
    // The scratch directory comes first, so this xdg-open is found ahead of an installed one.
    PathSwap path(bin.path() + ":/usr/bin:/bin");
    // The ampersand, the space and the $(...) would all change or run something if the address
    // went through a shell; it has to arrive as one unchanged argument.
    const std::string url = "https://apps.example/app/1?a=1&b=$(touch x)";
    EXPECT_TRUE(UIApplication::sharedApplication()->openURL(url));
    EXPECT_EQ(readWhenThere(out), url + "\n");
}

TEST(UIApplicationOpenURL, WithoutAnOpenerTheAddressIsLogged) {
    ScratchDir empty;
    // The PATH is a single directory with nothing in it, so the search for xdg-open fails even
    // where one is installed.
    PathSwap path(empty.path());
    NSLogCapture log;
    EXPECT_FALSE(UIApplication::sharedApplication()->openURL("https://apps.example/app/2"));
    EXPECT_TRUE(log.contains("no xdg-open to open https://apps.example/app/2"));
}

TEST(UIApplicationOpenURL, OnlyAbsoluteAddressesReachTheOpener) {
    std::vector<std::string> got;
    // The opener captures a local vector by reference, so the previous one has to be put back
    // before the test returns.
    auto previous = UIApplication::setURLOpener([&](const std::string& u) {
        got.push_back(u);
        return true;
    });
    NSLogCapture log;
    // Only pages and mail leave the program: any other scheme would start
    // whatever the desktop has registered for it.
    const std::vector<std::string> refused = {"", "--help", "-a", "store.example/app", "/etc/passwd", "file:///etc/passwd",
                                              "FILE:/x", "https:", "ht tp://x", "https://a.example/\n-x", ":nothing",
                                              "itms-apps://itunes.example/app/id1", "javascript:alert(1)", "tel:+1555",
                                              "sms:+1555", "ssh://h.example", "smb://h.example/share", "x-scheme:run",
                                              "vuzovedev://x/dashboardPage"};
    for (const std::string& url : refused) EXPECT_FALSE(UIApplication::sharedApplication()->openURL(url)) << url;
    EXPECT_FALSE(UIApplication::sharedApplication()->openURL(std::string("https://a.example/\x01")));
    EXPECT_TRUE(log.contains("refusing to open \"--help\""));
    EXPECT_TRUE(log.contains("refusing to open \"itms-apps://itunes.example/app/id1\""));
    const std::vector<std::string> opened = {"http://a.example/x?y=1 2", "HTTPS://a.example/", "mailto:me@example.org"};
    for (const std::string& url : opened) EXPECT_TRUE(UIApplication::sharedApplication()->openURL(url)) << url;
    UIApplication::setURLOpener(previous);
    // Equality shows that the accepted addresses arrive in order and unaltered, and that no
    // refused one got through.
    EXPECT_EQ(got, opened);
}

TEST(UIApplicationOpenURL, TheProgramsOwnSchemeStaysInside) {
    std::vector<std::string> desktop, inside;
    auto previous = UIApplication::setURLOpener([&](const std::string& u) {
        desktop.push_back(u);
        return true;
    });
    // Registered in mixed case, while the addresses below use all lower and all upper case: the
    // comparison ignores case, and the handler receives the address as it was written.
    UIApplication::setHandlerForOwnScheme("VuzoVedev", [&](const std::string& u) {
        inside.push_back(u);
        return true;
    });
    EXPECT_TRUE(UIApplication::sharedApplication()->openURL("vuzovedev://x/dashboardPage?page=home"));
    EXPECT_TRUE(UIApplication::sharedApplication()->openURL("VUZOVEDEV:///openBrowser"));
    EXPECT_TRUE(UIApplication::sharedApplication()->openURL("https://a.example/"));
    // An empty function removes the handler. The scheme is then refused like any other unknown one
    // and does not fall through to the desktop.
    UIApplication::setHandlerForOwnScheme("vuzovedev", {});
    EXPECT_FALSE(UIApplication::sharedApplication()->openURL("vuzovedev://x/dashboardPage"));
    UIApplication::setURLOpener(previous);
    EXPECT_EQ(inside, (std::vector<std::string>{"vuzovedev://x/dashboardPage?page=home", "VUZOVEDEV:///openBrowser"}));
    EXPECT_EQ(desktop, std::vector<std::string>{"https://a.example/"});
}

// The opener set here takes the place of the xdg-open search, and its result becomes that of
// openURL.
TEST(UIApplicationOpenURL, ASetOpenerReceivesTheAddresses) {
    std::vector<std::string> got;
    auto previous = UIApplication::setURLOpener([&](const std::string& u) {
        got.push_back(u);
        return true;
    });
    EXPECT_TRUE(UIApplication::sharedApplication()->openURL("https://a.example/"));
    UIApplication::setURLOpener(previous);
    EXPECT_EQ(got, std::vector<std::string>{"https://a.example/"});
}

}  // namespace
