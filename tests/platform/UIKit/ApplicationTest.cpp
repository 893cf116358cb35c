/*
 * Runs the application layer against a headless GL display, from launch to exit. Two delegates log
 * the callbacks they receive, and an observer gathers the notifications posted meanwhile, so the
 * tests can compare both sequences with the expected order. One test goes through
 * UIApplicationMain and checks its exit status, leftover arguments and screenshot; another pushes
 * SDL events into the queue and pumps them by hand. The rest cover device profiles, GL objects
 * shared between threads, PNG writing and the layout pass. The display, the device profile and the
 * shared application outlive a single test, which is why several tests end by putting state back.
 */
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include <png.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "GL/GLScreenshot.h"
#include "HeadlessGL.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "TestPaths.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"

namespace {
// Global because the launch test passes UIApplicationMain only a class name and so holds no
// delegate instance to ask. It must be cleared before a run whose calls are compared.
std::vector<std::string> g_calls;

// Draws a plain colour into its own framebuffer and presents it at every refresh.
class FrameDelegate : public NSObject, public UIApplicationDelegate {
    NS_CLASS(FrameDelegate, NSObject)
    Ref<EAGLContext> context;
    Ref<CAEAGLLayer> layer;
    Ref<CADisplayLink> link;
    GLuint framebuffer = 0, renderbuffer = 0;

    void applicationDidFinishLaunching(UIApplication*) override {
        g_calls.push_back("launch");
        context = Ref<EAGLContext>::adopt(
            NSMake<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1); }));
        // The context has to be current before the gl calls below, which act on the calling
        // thread's current context.
        ASSERT_TRUE(context && EAGLContext::setCurrentContext(context));
        layer = NSCreate<CAEAGLLayer>();
        // Set before renderbufferStorage, because the renderbuffer takes its size from the layer.
        layer->setBounds(UIScreen::mainScreen()->bounds());
        glGenFramebuffersOES(1, &framebuffer);
        glGenRenderbuffersOES(1, &renderbuffer);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
        context->renderbufferStorage(GL_RENDERBUFFER_OES, layer);
        glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
        // Kept in a member so that termination can stop it. The selector string must match the one
        // registered with the class below.
        link = UIScreen::mainScreen()->displayLinkWithTarget(this, sel("frame:"));
        link->addToRunLoop(NSRunLoop::currentRunLoop());
    }
    void frame(CADisplayLink*) {
        glViewport(0, 0, 320, 480);
        // A green of 0.5 falls between two byte values (0.5 x 255 = 127.5), so the screenshot
        // check accepts 128 give or take 1.
        glClearColor(1, 0.5f, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        context->presentRenderbuffer(GL_RENDERBUFFER_OES);
    }
    void applicationDidBecomeActive(UIApplication*) override { g_calls.push_back("active"); }
    void applicationWillTerminate(UIApplication*) override {
        g_calls.push_back("terminate");
        // Stopped before the GL objects are deleted, so no later refresh draws into a framebuffer
        // that is gone.
        link->invalidate();
        glDeleteFramebuffersOES(1, &framebuffer);
        glDeleteRenderbuffersOES(1, &renderbuffer);
    }
};
// Registering the method by name is what lets the display link reach it; a plain C++ member
// function cannot be found through a selector.
NS_IMPLEMENT_CLASS(FrameDelegate, NSObject, cls.method("frame:", &FrameDelegate::frame);)

class LifecycleDelegate : public NSObject, public UIApplicationDelegate {
    NS_CLASS(LifecycleDelegate, NSObject)
    std::vector<std::string> calls;
    void applicationWillResignActive(UIApplication*) override { calls.push_back("resign"); }
    void applicationDidBecomeActive(UIApplication*) override { calls.push_back("active"); }
    void applicationDidEnterBackground(UIApplication*) override { calls.push_back("background"); }
    void applicationWillEnterForeground(UIApplication*) override { calls.push_back("foreground"); }
    void applicationWillTerminate(UIApplication*) override { calls.push_back("terminate"); }
};
NS_IMPLEMENT_CLASS(LifecycleDelegate, NSObject)

class ApplicationTest : public HeadlessGLTest {
protected:
    // Collects the application notifications posted while it lives.
    struct PostedNames {
        std::vector<std::string> names;
        // Identifies the registration, so the destructor can remove exactly this observer.
        NSObject* token;
        PostedNames() {
            // The lambda captures this, so the struct must stay at the address where it was built;
            // a copy would leave the observer appending to the first one.
            token = NSNotificationCenter::defaultCenter()->addObserverForName("", nullptr, [this](NSNotification* n) {
                // Searching backwards from position 0 can only match at the start, which makes
                // this a prefix test. Other notifications are dropped.
                if (n->name().rfind("UIApplication", 0) == 0) names.push_back(n->name());
            });
        }
        ~PostedNames() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
    };
};

// Decodes a file into tightly packed RGBA rows using libpng's simplified interface. Returns false
// if the header or the pixels cannot be read; w and h are already set in the second case, so
// callers must check the result first.
bool readPNG(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. With four bytes per pixel a 2 x 1 image needs 8 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

// Comes before the tests that present: closing the display after frames were
// shown leaves a driver allocation behind, which the leak check reports.
TEST_F(ApplicationTest, DeviceProfiles) {
    struct Case {
        const char* name;
        int idiom;
        float scale, width, height;
        const char* model;
    };
    // Width and height are in points, so the retina profile keeps 320 x 480 and differs from the
    // plain one only in scale.
    const Case cases[] = {{"iphone", 0, 1, 320, 480, "iPhone"},
                          {"iphone-retina", 0, 2, 320, 480, "iPhone"},
                          {"ipad", 1, 1, 768, 1024, "iPad"}};
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UIDevice::selectProfile(c.name));
        UIDevice* d = UIDevice::currentDevice();
        EXPECT_EQ(d->userInterfaceIdiom(), c.idiom);
        EXPECT_EQ(d->systemVersion(), "4.3");
        EXPECT_EQ(d->model(), c.model);
        EXPECT_TRUE(d->isMultitaskingSupported());
        EXPECT_EQ(UIScreen::mainScreen()->scale(), c.scale);
        EXPECT_EQ(UIScreen::mainScreen()->bounds().size.width, c.width);
        EXPECT_EQ(UIScreen::mainScreen()->bounds().size.height, c.height);
        EXPECT_EQ(GLDisplay::shared().config().portraitHeight, c.height);
    }
    // A refused name must leave the current profile alone, which is still the last one of the
    // loop.
    EXPECT_FALSE(UIDevice::selectProfile("android"));
    EXPECT_EQ(UIDevice::profile().name, "ipad");

    // An open display keeps its geometry.
    ASSERT_TRUE(GLDisplay::shared().open());
    // The window lies in landscape: the 768 x 1024 portrait profile opens as 1024 x 768.
    int w = 0, h = 0;
    SDL_GetWindowSize(GLDisplay::shared().window(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Window points are turned a quarter into portrait view points: x is 768 - 758 = 10, and y is
    // the window's x, 20.
    CGPoint v = GLDisplay::shared().viewPointForWindowPoint(20, 758);
    EXPECT_EQ(v.x, 10);
    EXPECT_EQ(v.y, 20);
    // The same call succeeds once the display is closed. That second call also moves the process
    // off the iPad profile, whose size would not suit the 320 x 480 tests that follow.
    EXPECT_FALSE(UIDevice::selectProfile("iphone"));
    GLDisplay::shared().close();
    EXPECT_TRUE(UIDevice::selectProfile("iphone"));

    // Code that asks by selector finds what the engine looks for.
    EXPECT_TRUE(UIDevice::currentDevice()->respondsToSelector(sel("userInterfaceIdiom")));
    EXPECT_TRUE(UIDevice::currentDevice()->respondsToSelector(sel("isMultitaskingSupported")));
    EXPECT_TRUE(UIScreen::mainScreen()->respondsToSelector(sel("displayLinkWithTarget:selector:")));
    EXPECT_TRUE(UIScreen::mainScreen()->respondsToSelector(sel("scale")));
}

TEST_F(ApplicationTest, MainLaunchesRunsFramesAndWritesTheScreenshot) {
    ScratchDir dir;
    std::string shot = dir.file("shot.png");
    std::vector<std::string> args = {"app", "--headless", "--fixed-step", "--frames", "3", "--screenshot", shot, "--home", "x"};
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must not grow or go away while argv
    // is in use.
    for (auto& a : args) argv.push_back(a.data());
    PostedNames postedNames;
    std::vector<std::string>& posted = postedNames.names;
    g_calls.clear();

    int status = UIApplicationMain(static_cast<int>(argv.size()), argv.data(), "", "FrameDelegate");
    EXPECT_EQ(status, 0);
    // FrameDelegate does not override the resign and background callbacks, so those steps show up
    // only in the notifications below.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"launch", "active", "terminate"}));
    // Quitting passes through resigning and the background before terminating.
    EXPECT_EQ(posted, (std::vector<std::string>{"UIApplicationDidBecomeActiveNotification",
                                                "UIApplicationWillResignActiveNotification",
                                                "UIApplicationDidEnterBackgroundNotification",
                                                "UIApplicationWillTerminateNotification"}));
    EXPECT_GE(GLDisplay::shared().presentedFrameCount(), 3u);
    const UIApplicationOptions& o = UIApplication::sharedApplication()->options();
    // Options the application does not recognise stay in order behind the program name, for the
    // program itself to read.
    EXPECT_EQ(o.remaining, (std::vector<std::string>{"app", "--home", "x"}));

    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(readPNG(shot, w, h, rgba));
    // The picture is landscape although the delegate draws a 320 x 480 portrait viewport. The
    // first, middle and last pixels are probed to show that the colour fills all of it.
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 320);
    EXPECT_EQ(pixelAt(rgba, w, 0, 0).r, 255);
    EXPECT_NEAR(pixelAt(rgba, w, 240, 160).g, 128, 1);
    EXPECT_EQ(pixelAt(rgba, w, 479, 319).b, 0);
    UIApplication::sharedApplication()->setDelegate(nullptr);  // frees its GL context
}

TEST_F(ApplicationTest, MainRefusesBadOptionsAndUnknownDelegates) {
    struct Case {
        std::vector<std::string> args;
        std::string delegate;
        int status;
    };
    // Status 2 stands for a command line that is refused, status 1 for a delegate class that
    // cannot be used. The option cases cover a missing value, a malformed number, a screenshot
    // without a frame count, an unknown device, a zero scale and an unreadable script.
    const Case cases[] = {
        {{"app", "--frames"}, "LifecycleDelegate", 2},
        {{"app", "--frames", "x3"}, "LifecycleDelegate", 2},
        {{"app", "--screenshot", "a.png"}, "LifecycleDelegate", 2},
        {{"app", "--device", "nokia"}, "LifecycleDelegate", 2},
        {{"app", "--window-scale", "0"}, "LifecycleDelegate", 2},
        {{"app", "--touches", "/no/such/script"}, "LifecycleDelegate", 2},
        {{"app"}, "NoSuchDelegate", 1},
        {{"app"}, "UIScreen", 1},  // a class, but no delegate
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        EXPECT_EQ(UIApplicationMain(static_cast<int>(argv.size()), argv.data(), "", c.delegate), c.status)
            << c.args.back() << " " << c.delegate;
    }
}

TEST_F(ApplicationTest, WindowEventsDriveTheLifecycle) {
    Ref<UIApplication> app = Ref<UIApplication>::adopt(new UIApplication());
    Ref<LifecycleDelegate> delegate = Ref<LifecycleDelegate>::adopt(new LifecycleDelegate());
    // Set before launch, so that the first "active" call is recorded too.
    app->setDelegate(delegate);
    PostedNames postedNames;
    std::vector<std::string>& posted = postedNames.names;
    ASSERT_TRUE(GLDisplay::shared().open()) << GLDisplay::shared().lastError();
    ASSERT_TRUE(app->launch());
    EXPECT_EQ(app->applicationState(), UIApplicationStateActive);

    // Only queues the event; nothing reaches the application until pumpEvents. The window ID names
    // the display's own window as the source.
    auto window = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = GLDisplay::shared().windowID();
        e.window.event = event;
        SDL_PushEvent(&e);
    };
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_FOCUS_LOST);  // already inactive
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active
    // One pump handles all six queued events. The repeated focus events add nothing, while
    // minimizing gives both resign and background, and restoring gives both foreground and active.
    // With the "active" from launch that makes seven calls.
    EXPECT_TRUE(app->pumpEvents());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"active", "resign", "active", "resign", "background",
                                                         "foreground", "active"}));
    EXPECT_EQ(posted, (std::vector<std::string>{
                          "UIApplicationDidBecomeActiveNotification", "UIApplicationWillResignActiveNotification",
                          "UIApplicationDidBecomeActiveNotification", "UIApplicationWillResignActiveNotification",
                          "UIApplicationDidEnterBackgroundNotification",
                          "UIApplicationWillEnterForegroundNotification",
                          "UIApplicationDidBecomeActiveNotification"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The false result only reports the quit. The delegate's farewell calls come later, since they
    // are still expected after the list is cleared.
    EXPECT_FALSE(app->pumpEvents());
    delegate->calls.clear();
    EXPECT_EQ(app->run(), 0);  // ends at once, telling the delegate once
    // A second termination must add nothing, so the list below holds each call once.
    app->finishTermination();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"resign", "background", "terminate"}));
}

// A background loader's context shares the engine's objects.
TEST_F(ApplicationTest, ContextWithSharegroupWorksOnAnotherThread) {
    auto* main = NSMakeAutoreleased<EAGLContext>([](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1); });
    ASSERT_NE(main, nullptr);
    auto* aux = NSMakeAutoreleased<EAGLContext>(
        [&](EAGLContext* c) { return c->initWithAPI(kEAGLRenderingAPIOpenGLES1, main->sharegroup()); });
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->sharegroup(), main->sharegroup());
    GLuint texture = 0;
    bool current = false;
    std::thread loader([&] {
        // The current context belongs to a thread, so the loader needs one of its own. The result
        // is carried out in a variable and asserted after the join, on the test's thread.
        current = EAGLContext::setCurrentContext(aux);
        if (!current) return;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // Completes the upload before another context uses the texture.
        glFinish();
        // Detaches the context before the thread ends, so it does not stay current on a finished
        // thread.
        EAGLContext::setCurrentContext(nullptr);
    });
    // The join also orders memory: texture and current are plain variables and may be read only
    // after it.
    loader.join();
    ASSERT_TRUE(current);
    ASSERT_NE(texture, 0u);
    ASSERT_TRUE(EAGLContext::setCurrentContext(main));
    // glIsTexture is true only for a name that has been bound, so this relies on the loader's bind
    // as well as on the sharing.
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
}

TEST_F(ApplicationTest, PNGWriterReportsFailures) {
    const uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ScratchDir dir;
    EXPECT_FALSE(writeRGBAPNG(dir.file("missing/dir/x.png"), px, 2, 1));
    // A width of zero must fail even though the path can be written.
    EXPECT_FALSE(writeRGBAPNG(dir.file("empty.png"), px, 0, 1));
    ASSERT_TRUE(writeRGBAPNG(dir.file("ok.png"), px, 2, 1, true));
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(readPNG(dir.file("ok.png"), w, h, back));
    // The alphas of 4 and 8 make this strict: dropping alpha, or multiplying the colours by it,
    // would change the bytes.
    EXPECT_EQ(back, std::vector<uint8_t>(px, px + 8));
}

class LayoutCountingView : public UIView {
    NS_CLASS(LayoutCountingView, UIView)
public:
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};
NS_IMPLEMENT_CLASS(LayoutCountingView, UIView)

TEST(ApplicationLayoutPass, LaysOutEveryWindowShownNotOnlyTheKeyOne) {
    // This test uses no fixture, so it brings its own pool for the autoreleased objects. Declared
    // first, it is drained last, after the Refs below have let go.
    NSAutoreleasePool pool;
    Ref<UIWindow> key(NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); }));
    key->makeKeyAndVisible();
    Ref<UIWindow> other(NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); }));
    // One level below the status bar, and shown without becoming key, so the pass has to find this
    // window by some way other than the key window.
    other->setWindowLevel(UIWindowLevelStatusBar - 1);
    other->makeVisible();
    auto* inOther = NSMakeAutoreleased<LayoutCountingView>([](LayoutCountingView* v) { return v->initWithFrame(CGRectMake(0, 0, 10, 10)); });
    other->addSubview(inOther);
    // Works off the layout still pending from creating and adding the view, so that the count
    // taken next is a steady baseline.
    UIApplication::sharedApplication()->layoutPass();
    const int before = inOther->layouts;
    inOther->setFrame(CGRectMake(0, 0, 200, 100));  // a size change asks for layout
    UIApplication::sharedApplication()->layoutPass();
    EXPECT_EQ(inOther->layouts, before + 1);
    // Both windows are hidden and the key window given up, so that they do not remain on show for
    // whatever runs next in the process.
    other->setHidden(true);
    key->setHidden(true);
    UIWindow::resignKeyWindow();
}

}  // namespace
