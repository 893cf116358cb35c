// What the screens read of the client: the screen class and the dashboard's
// rectangle on each device profile and orientation, and pictures fetched for
// a module from a loopback server (decoded, refused, failed and cancelled).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "ImageFixtures.h"
#include "LoopbackHTTPServer.h"
#include "OFInvocation.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

namespace {

// Target of the success and failure invocations. It counts the two outcomes separately, so a test
// can tell no answer, a wrong one and a repeated one apart. Its class also serves as the module
// under which the requests are listed.
class PictureReceiver : public NSObject {
    NS_CLASS(PictureReceiver, NSObject)
    void received(UIImage* image) {
        ++successes;
        picture = image;
    }
    void failed() { ++failures; }
    int successes = 0;
    int failures = 0;
    // Holds a reference, so the picture can still be examined after the callback has returned.
    Ref<UIImage> picture;
};

}  // namespace

// The names must match those given to sel() in the tests; "received:" has a colon because it takes
// an argument. The anonymous namespace is closed before this macro and reopened after it.
NS_IMPLEMENT_CLASS(PictureReceiver, NSObject,
    cls.method("received:", &PictureReceiver::received);
    cls.method("failed", &PictureReceiver::failed);
)

namespace {

// Turns the main loop until done() holds and returns true, or returns false when the time is up.
// The condition is tested before the clock, so one that already holds returns at once, and one
// that can never hold makes this a plain wait.
bool dashboardSpinUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

TEST(DashboardState, ScreenClassAndBoundsFollowProfileAndOrientation) {
    // Profile and orientation are process-wide, so both are saved here and put back after the
    // loop.
    const std::string savedProfile = UIDevice::profile().name;
    const int savedOrientation = VuzoVedev::getDashboardOrientation();
    struct Case {
        const char* profile;
        int orientation;
        bool large, landscape;
        CGRect bounds;
    };
    // On the phone profiles orientations 1 and 2 are portrait, 3 and 4 landscape. The retina
    // profile gives the same 480 by 320, so the bounds are in points, not pixels. On the ipad the
    // dashboard is 640 by 480 at (3, 3) and counts as landscape in both orientations tried.
    const Case cases[] = {
        {"iphone", 1, false, false, CGRectMake(0, 0, 320, 480)},
        {"iphone", 2, false, false, CGRectMake(0, 0, 320, 480)},
        {"iphone", 3, false, true, CGRectMake(0, 0, 480, 320)},
        {"iphone", 4, false, true, CGRectMake(0, 0, 480, 320)},
        {"iphone-retina", 3, false, true, CGRectMake(0, 0, 480, 320)},
        {"ipad", 1, true, true, CGRectMake(3, 3, 640, 480)},
        {"ipad", 4, true, true, CGRectMake(3, 3, 640, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " orientation " + std::to_string(c.orientation));
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        VuzoVedev::setDashboardOrientation(c.orientation);
        EXPECT_EQ(VuzoVedev::isLargeScreen(), c.large);
        EXPECT_EQ(VuzoVedev::isInLandscapeMode(), c.landscape);
        CGRect b = VuzoVedev::getDashboardBounds();
        EXPECT_EQ(b.origin.x, c.bounds.origin.x);
        EXPECT_EQ(b.origin.y, c.bounds.origin.y);
        EXPECT_EQ(b.size.width, c.bounds.size.width);
        EXPECT_EQ(b.size.height, c.bounds.size.height);
    }
    UIDevice::selectProfile(savedProfile);
    VuzoVedev::setDashboardOrientation(savedOrientation);
}

TEST(DashboardState, PicturesForAModuleFromTheNetwork) {
    LoopbackHTTPServer server;
    // Six by four pixels of four bytes each. The sides differ so that a swapped width and height
    // would show.
    std::vector<uint8_t> rgba(6 * 4 * 4, 200);
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(6, 4, rgba);
    server.route("/face.png", 200, "image/png", std::string(png.begin(), png.end()));
    server.route("/notes.txt", 200, "text/plain", "not a picture");
    // The body is a valid picture, so a success here could only mean that the status 500 was
    // ignored.
    server.route("/error.png", 500, "image/png", std::string(png.begin(), png.end()));
    struct Case {
        const char* what;
        std::string url;
        bool succeeds;
    };
    const Case cases[] = {
        {"a picture", server.url("/face.png"), true},
        {"not a picture", server.url("/notes.txt"), false},
        {"a server error, even with a picture", server.url("/error.png"), false},
        {"missing", server.url("/none.png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One pool per case, so objects autoreleased by a request are let go before the next one
        // starts.
        NSAutoreleasePool pool;
        auto* receiver = NSCreate<PictureReceiver>();
        OFRequestHandle* handle = VuzoVedev::getImageFromUrl(
            c.url, PictureReceiver::staticClass(), OFInvocation::invocationForTarget(receiver, sel("received:")),
            OFInvocation::invocationForTarget(receiver, sel("failed")));
        ASSERT_NE(handle, nullptr);
        // Waits for either outcome, so that a wrong one fails at once on the counts below and not
        // by running out of time.
        ASSERT_TRUE(dashboardSpinUntil([&] { return receiver->successes + receiver->failures > 0; }));
        // One more turn gives a second, unwanted callback the chance to arrive before the counts
        // are checked.
        NSRunLoop::mainRunLoop()->runOnce(0.05);
        EXPECT_EQ(receiver->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(receiver->failures, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            ASSERT_NE(receiver->picture, nullptr);
            EXPECT_EQ(receiver->picture->size().width, 6);
            EXPECT_EQ(receiver->picture->size().height, 4);
        }
        // A finished request takes its handle off the module's list, after a failure as well as a
        // success.
        EXPECT_EQ(OFRequestHandlesForModule::handleCount(PictureReceiver::staticClass()), 0u);
    }
    // The module's list outlives its handles: cleared, so that the tests
    // after this one do not find the registry made.
    OFRequestHandlesForModule::cancelAllRequestsForModule(PictureReceiver::staticClass());
}

TEST(DashboardState, LocalAddressesAreNeverFetched) {
    NSAutoreleasePool pool;
    // Covers other schemes, an empty string, an address without a scheme and an http one without a
    // host.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "", "//127.0.0.1/x.png", "http:///x.png",
                            "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        auto* receiver = NSCreate<PictureReceiver>();
        OFRequestHandle* handle = VuzoVedev::getImageFromUrl(
            url, PictureReceiver::staticClass(), OFInvocation::invocationForTarget(receiver, sel("received:")),
            OFInvocation::invocationForTarget(receiver, sel("failed")));
        EXPECT_EQ(handle, nullptr);
        // There is no handle, yet the caller still hears of the refusal through its failure
        // invocation. The wait accepts it whether it ran during the call or on a later turn of the
        // loop.
        ASSERT_TRUE(dashboardSpinUntil([&] { return receiver->failures > 0; }));
        EXPECT_EQ(receiver->successes, 0);
    }
}

TEST(DashboardState, CancelledPictureReachesNobody) {
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response silent;
    // The request must still be open when it is cancelled, so this route is not given an ordinary
    // response.
    silent.behaviour = LoopbackHTTPServer::Behaviour::Silent;
    server.route("/slow.png", silent);
    NSAutoreleasePool pool;
    auto* receiver = NSCreate<PictureReceiver>();
    OFRequestHandle* handle = VuzoVedev::getImageFromUrl(
        server.url("/slow.png"), PictureReceiver::staticClass(),
        OFInvocation::invocationForTarget(receiver, sel("received:")),
        OFInvocation::invocationForTarget(receiver, sel("failed")));
    ASSERT_NE(handle, nullptr);
    // Cancelling waits until the server has counted the request, so that it meets a transfer under
    // way and not one still unsent.
    ASSERT_TRUE(dashboardSpinUntil([&] { return server.hits("/slow.png") == 1; }));
    handle->cancel();
    // Cancelling drops the request, but the handle itself can still be asked about it.
    EXPECT_EQ(handle->request(), nullptr);
    // The condition never holds, so this is a fixed wait of 0.3 seconds in which a late callback
    // would show. The false it returns is expected.
    dashboardSpinUntil([] { return false; }, 0.3);
    EXPECT_EQ(receiver->successes, 0);
    EXPECT_EQ(receiver->failures, 0);
    // A cancelled handle leaves its module's list at once.
    EXPECT_EQ(OFRequestHandlesForModule::handleCount(PictureReceiver::staticClass()), 0u);
    OFRequestHandlesForModule::cancelAllRequestsForModule(PictureReceiver::staticClass());
    // Holds only when no module has a list left, which is why the picture test above clears its
    // own too.
    EXPECT_FALSE(OFRequestHandlesForModule::registryExists());
}

}  // namespace
