/*
 * Runs the GL view against a headless display, from its buffers through presentation to touches.
 * The renderer's buffers take their size when the view is laid out, so tests that draw or measure
 * call layoutIfNeeded first. Drawing goes into the renderer's default framebuffer, swapBuffers
 * presents it, and the shared display hands back the picture as the landscape window shows it.
 * Input takes the opposite path: an SDL mouse event is pumped by the application and reaches the
 * touch delegate in the view's portrait points. The display, the layout hooks and the content
 * scale factors outlive a single view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platforms/EAGLView.h"
#include "Foundation/NSRunLoop.h"
#include "GL/GLDisplay.h"
#include "GL/GLScreenshot.h"
#include "HeadlessGL.h"
#include "TestPaths.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"
#include "ccContentScale.h"

namespace {

class EAGLViewTest : public HeadlessGLTest {
protected:
    // Gives a view that has not been laid out yet, by default 5-6-5 colour without depth or
    // multisampling. A failed creation is reported here but still returns null, so callers that go
    // on to use the view assert on it.
    EAGLView* makeView(const std::string& format = kEAGLColorFormatRGB565, GLuint depth = 0,
                       bool multisampling = false, unsigned samples = 0) {
        EAGLView* view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds(), format, depth, false, nullptr,
                                                 multisampling, samples);
        EXPECT_NE(view, nullptr) << GLDisplay::shared().lastError();
        return view;
    }

    // Leaves the queried renderbuffer bound, so code that depends on the binding afterwards has to
    // bind its own again.
    GLint renderbufferParameter(GLuint renderbuffer, GLenum pname) {
        GLint value = 0;
        glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
        glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, pname, &value);
        return value;
    }
};

// Records what reaches the touch delegate.
class RecordingDelegate : public EAGLTouchDelegate {
public:
    // The Ref members keep the touch set and the event alive after the dispatch has returned, so a
    // test can look into them once pumpEvents is done.
    struct Call {
        std::string phase;
        Ref<UITouchSet> touches;
        Ref<UIEvent> event;
    };
    std::vector<Call> calls;
    void touchesBegan(UITouchSet* t, UIEvent* e) override { calls.push_back({"began", t, e}); }
    void touchesMoved(UITouchSet* t, UIEvent* e) override { calls.push_back({"moved", t, e}); }
    void touchesEnded(UITouchSet* t, UIEvent* e) override { calls.push_back({"ended", t, e}); }
    void touchesCancelled(UITouchSet* t, UIEvent* e) override { calls.push_back({"cancelled", t, e}); }
};

TEST_F(EAGLViewTest, ColourFormatsAndNoDepthBufferByDefault) {
    struct Case {
        std::string format;
        GLint internalFormat;
        GLint redBits;
    };
    const Case cases[] = {
        {"EAGLColorFormat565", GL_RGB565_OES, 5},
        {"EAGLColorFormatRGBA8", GL_RGBA8_OES, 8},
        {"EAGLColorFormat5650", GL_RGBA8_OES, 8},  // only the exact name picks 565
        {"", GL_RGBA8_OES, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EAGLView* view = makeView(c.format);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->convertPixelFormat(c.format), static_cast<GLenum>(c.internalFormat));
        view->layoutIfNeeded();
        // An unchecked cast: these tests rely on the view's renderer being an ES1Renderer to reach
        // its buffer names.
        auto* r = static_cast<ES1Renderer*>(view->renderer());
        EXPECT_EQ(renderbufferParameter(r->colorRenderBuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT_OES), c.internalFormat);
        EXPECT_EQ(renderbufferParameter(r->colorRenderBuffer(), GL_RENDERBUFFER_RED_SIZE_OES), c.redBits);
        EXPECT_EQ(renderbufferParameter(r->colorRenderBuffer(), GL_RENDERBUFFER_WIDTH_OES), 320);
        EXPECT_EQ(renderbufferParameter(r->colorRenderBuffer(), GL_RENDERBUFFER_HEIGHT_OES), 480);
        EXPECT_EQ(view->surfaceSize().width, 320);
        EXPECT_EQ(view->surfaceSize().height, 480);
        // Depth format 0: no depth renderbuffer, nothing attached, nothing discarded.
        EXPECT_EQ(r->depthBuffer(), 0u);
        // The attachment query works on the bound framebuffer, so the renderer's own must be bound
        // first.
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, r->defaultFrameBuffer());
        // Starts at -1 so that a failed query cannot pass for 0, the answer for nothing attached.
        GLint attached = -1;
        glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &attached);
        EXPECT_EQ(attached, 0);
        view->swapBuffers();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(EAGLViewTest, OneDepthBufferAcrossLayoutsFollowingTheSize) {
    EAGLView* view = makeView(kEAGLColorFormatRGBA8, GL_DEPTH_COMPONENT16_OES);
    ASSERT_NE(view, nullptr);
    auto* r = static_cast<ES1Renderer*>(view->renderer());
    view->layoutIfNeeded();
    GLuint depth = r->depthBuffer();
    ASSERT_NE(depth, 0u);
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_HEIGHT_OES), 480);

    // A new frame only marks the view as needing layout; the buffers are resized by the
    // layoutIfNeeded below. The depth renderbuffer must keep its name and just get new storage,
    // 160 x 240 instead of 320 x 480, or each layout would add another one.
    view->setFrame(CGRectMake(0, 0, 160, 240));
    EXPECT_TRUE(view->needsLayout());
    view->layoutIfNeeded();
    EXPECT_EQ(r->depthBuffer(), depth);
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_WIDTH_OES), 160);
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_HEIGHT_OES), 240);
    EXPECT_EQ(renderbufferParameter(depth, GL_RENDERBUFFER_INTERNAL_FORMAT_OES), GL_DEPTH_COMPONENT16_OES);
    EXPECT_EQ(view->surfaceSize().width, 160);

    glBindFramebufferOES(GL_FRAMEBUFFER_OES, r->defaultFrameBuffer());
    // Zero is no valid match here, as depth was asserted to be non-zero, so a failed query cannot
    // pass.
    GLint attached = 0;
    glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &attached);
    EXPECT_EQ(static_cast<GLuint>(attached), depth);
    // The OES framebuffer rules demand equal sizes for all attachments, so this also fails if
    // colour and depth were resized differently.
    EXPECT_EQ(glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES));
    view->swapBuffers();  // discards the depth attachment
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EAGLViewTest, MultisamplingIsOffWithoutTheExtension) {
    // The rest holds only on a driver without the extension, so the test stops here on one that
    // has it.
    ASSERT_FALSE(GLHasExtension("GL_APPLE_framebuffer_multisample")) << "this driver multisamples; test elsewhere";
    // Asks for four samples on purpose: the request must fall back to plain rendering, with no
    // multisample buffers before or after the layout.
    EAGLView* view = makeView(kEAGLColorFormatRGB565, GL_DEPTH_COMPONENT16_OES, true, 4);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->multiSampling());
    auto* r = static_cast<ES1Renderer*>(view->renderer());
    EXPECT_EQ(r->msaaFrameBuffer(), 0u);
    view->layoutIfNeeded();
    EXPECT_EQ(r->msaaColorBuffer(), 0u);
    EXPECT_EQ(view->surfaceSize().height, 480);
    // Switching it on later must not get round the missing extension either.
    view->setMultiSampling(true);
    EXPECT_FALSE(view->multiSampling());
    view->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EAGLViewTest, RendererDescriptionAndContentScale) {
    EAGLView* view = makeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->contentScaleFactor(), 1.0f);
    ASSERT_TRUE(view->respondsToSelector(sel("setContentScaleFactor:")));
    // The surface has scale times the view's points: 320 x 480 at 2 becomes 640 x 960 after the
    // next layout.
    view->setContentScaleFactor(2.0f);
    view->layoutIfNeeded();
    EXPECT_EQ(view->surfaceSize().width, 640);
    EXPECT_EQ(view->surfaceSize().height, 960);
    std::string d = view->renderer() ? static_cast<ES1Renderer*>(view->renderer())->description() : "";
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test that does not depend on what follows the prefix.
    EXPECT_EQ(d.rfind("<ES1Renderer = ", 0), 0u) << d;
    EXPECT_NE(d.find(" | size = 640x960>"), std::string::npos) << d;

    // View points to surface pixels.
    CGPoint p = view->convertPointFromViewToSurface(CGPointMake(10, 20));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 40);
    CGRect rc = view->convertRectFromViewToSurface(CGRectMake(10, 20, 30, 40));
    EXPECT_EQ(rc.origin.x, 20);
    EXPECT_EQ(rc.origin.y, 40);
    EXPECT_EQ(rc.size.width, 60);
    EXPECT_EQ(rc.size.height, 80);
}

TEST_F(EAGLViewTest, LayoutReshapesAndDrawsThroughTheHooks) {
    EAGLView* view = makeView();
    ASSERT_NE(view, nullptr);
    std::vector<std::string> calls;
    // The first hook gets the surface size and the second takes nothing; the expected list also
    // fixes their order, reshape before draw.
    EAGLView::setLayoutHooks({[&](CGSize s) { calls.push_back("reshape " + std::to_string(int(s.width)) + "x" +
                                                              std::to_string(int(s.height))); },
                              [&] { calls.push_back("draw"); }});
    view->layoutIfNeeded();
    view->layoutIfNeeded();  // nothing asked for a layout since
    // The hooks belong to the class, not the view, and capture the local list by reference, so
    // they must be removed before this test returns.
    EAGLView::setLayoutHooks({});
    EXPECT_EQ(calls, (std::vector<std::string>{"reshape 320x480", "draw"}));
}

TEST_F(EAGLViewTest, DeviceIdiomDrivesTheContentScaleRule) {
    // The query is emptied first, so the check below depends on makeView installing it again.
    ccSetDeviceIsPadQuery(nullptr);
    ASSERT_NE(makeView(), nullptr);  // the view layer starting installs the device's idiom
    // Two different factors, so the result tells which of them the rule picked; the pad one goes
    // back to 1 at the end.
    ccContentScaleFactor = 1.0f;
    ccContentScaleFactorPad = 2.0f;
    EXPECT_EQ(effectiveContentScaleFactor(), UIDevice::currentDevice()->userInterfaceIdiom() == 1 ? 2.0f : 1.0f);
    ccContentScaleFactorPad = 1.0f;
}

// The player holds the phone in landscape with the home button on the right:
// the portrait frame's bottom-left corner shows at the window's bottom right,
// its top-left corner at the window's bottom left.
TEST_F(EAGLViewTest, PresentShowsThePortraitFrameTurnedIntoTheLandscapeWindow) {
    // Eight bits per channel.
    EAGLView* view = makeView(kEAGLColorFormatRGBA8);
    ASSERT_NE(view, nullptr);
    view->layoutIfNeeded();
    auto* r = static_cast<ES1Renderer*>(view->renderer());
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, r->defaultFrameBuffer());
    glViewport(0, 0, 320, 480);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits the clear to a 40 x 40 corner. GL counts from the bottom left, so y = 440
    // below reaches the top edge at 480.
    glScissor(0, 0, 40, 40);  // portrait bottom left
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 440, 40, 40);  // portrait top left
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // EAGL presents the renderbuffer that is bound, so the colour one is bound before the swap.
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, r->colorRenderBuffer());
    // The count belongs to the shared display and may already be above zero, so only its growth is
    // compared.
    uint64_t before = GLDisplay::shared().presentedFrameCount();
    view->swapBuffers();
    EXPECT_EQ(GLDisplay::shared().presentedFrameCount(), before + 1);
    EXPECT_EQ(EAGLContext::currentContext(), view->context());  // presenting leaves the engine's context current

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(GLDisplay::shared().readPresentedFrame(rgba, w, h));
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 320);
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    // Portrait pixel (x, y), counted from the bottom left, shows at window column 479 - y, row 319
    // - x. Red's corner (0, 0) lands on (479, 319) and its far pixel (39, 39) on (440, 280); one
    // step further, (0, 40) is blue at (439, 319).
    EXPECT_EQ(pixelAt(rgba, w, 479, 319), red);
    EXPECT_EQ(pixelAt(rgba, w, 440, 280), red);
    EXPECT_EQ(pixelAt(rgba, w, 439, 319), blue);
    EXPECT_EQ(pixelAt(rgba, w, 479, 279), blue);
    EXPECT_EQ(pixelAt(rgba, w, 0, 319), green);
    EXPECT_EQ(pixelAt(rgba, w, 39, 280), green);
    EXPECT_EQ(pixelAt(rgba, w, 40, 319), blue);
    EXPECT_EQ(pixelAt(rgba, w, 0, 0), blue);
    EXPECT_EQ(pixelAt(rgba, w, 479, 0), blue);

    ScratchDir dir;
    EXPECT_TRUE(writeFramebufferPNG(dir.file("frame.png")));
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(keep);
}

// A click at window point (20, 310) of the 480 x 320 landscape window is the
// view's portrait point (10, 20); the director's landscape-left conversion
// (GL = (view y, view x)) then gives GL (20, 10).
TEST_F(EAGLViewTest, MouseClickReachesTheTouchDelegateInViewPoints) {
    UIWindow* window = NSMakeAutoreleased<UIWindow>(
        [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    EAGLView* view = makeView();
    ASSERT_NE(view, nullptr);
    window->addSubview(view);
    window->makeKeyAndVisible();
    RecordingDelegate delegate;
    view->setTouchDelegate(&delegate);

    // SDL reports the mouse in window pixels, which are the landscape points times the zoom.
    float z = GLDisplay::shared().zoom();
    auto push = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = GLDisplay::shared().windowID();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(x * z);
        e.button.y = static_cast<Sint32>(y * z);
        // ASSERT leaves only this lambda, not the test; a failed push then shows up in the call
        // counts below.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    push(SDL_MOUSEBUTTONDOWN, 20, 310);
    UIApplication::sharedApplication()->pumpEvents();
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].phase, "began");
    ASSERT_EQ(delegate.calls[0].touches->count(), 1u);
    UITouch* touch = delegate.calls[0].touches->anyObject();
    EXPECT_EQ(touch->view(), view);
    CGPoint v = touch->locationInView(view);
    EXPECT_EQ(v.x, 10);
    EXPECT_EQ(v.y, 20);
    // The swap is done by hand, without the director: view (10, 20) becomes GL (20, 10).
    CGPoint gl = CGPointMake(v.y, v.x);
    EXPECT_EQ(gl.x, 20);
    EXPECT_EQ(gl.y, 10);
    EXPECT_EQ(delegate.calls[0].event->allTouches()->count(), 1u);

    push(SDL_MOUSEBUTTONUP, 20, 310);
    UIApplication::sharedApplication()->pumpEvents();
    ASSERT_EQ(delegate.calls.size(), 2u);
    EXPECT_EQ(delegate.calls[1].phase, "ended");
    // One UITouch lives from press to release, with its phase updated in place, so code may track
    // a finger by the pointer.
    EXPECT_EQ(delegate.calls[1].touches->anyObject(), touch);
    EXPECT_EQ(touch->phase(), UITouchPhaseEnded);

    // Without a delegate the view drops touches.
    view->setTouchDelegate(nullptr);
    push(SDL_MOUSEBUTTONDOWN, 100, 100);
    push(SDL_MOUSEBUTTONUP, 100, 100);
    UIApplication::sharedApplication()->pumpEvents();
    EXPECT_EQ(delegate.calls.size(), 2u);
    window->removeFromSuperview();
}

// Drawing as the director does for landscape left (translate to the centre,
// rotate -90 degrees, translate back by the swapped half sizes): what it puts
// at GL landscape point (x, y) shows at window point (x, 320 - y), upright.
TEST_F(EAGLViewTest, LandscapeLeftDrawingShowsUprightInTheWindow) {
    EAGLView* view = makeView(kEAGLColorFormatRGB565);
    ASSERT_NE(view, nullptr);
    view->layoutIfNeeded();
    auto* r = static_cast<ES1Renderer*>(view->renderer());
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, r->defaultFrameBuffer());
    glViewport(0, 0, 320, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel of the portrait surface, so the quads below can be given in whole pixels.
    glOrthof(0, 320, 0, 480, -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The last call acts first on a vertex. GL (0, 0) moves to (-240, -160), turns to (-160, 240)
    // and ends at portrait (0, 480), the top left, which the window shows at its bottom left. In
    // general (x, y) becomes portrait (y, 480 - x).
    glTranslatef(160, 240, 0);
    glRotatef(-90, 0, 0, 1);
    glTranslatef(-240, -160, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    auto quad = [](float x, float y, float w, float h, float red, float green, float blue) {
        // Strip order: bottom left, bottom right, top left, top right. The local array is enough
        // because glDrawArrays reads client memory before it returns.
        const GLfloat v[] = {x, y, x + w, y, x, y + h, x + w, y + h};
        glColor4f(red, green, blue, 1);
        glVertexPointer(2, GL_FLOAT, 0, v);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };
    // Uneven shapes in chosen corners, so a mirrored or wrongly turned picture cannot match the
    // samples.
    quad(0, 0, 60, 20, 1, 0, 0);      // GL bottom left, wide
    quad(440, 280, 40, 40, 1, 1, 0);  // GL top right
    quad(200, 100, 80, 120, 1, 1, 1); // a tall bar in the middle
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, r->colorRenderBuffer());
    view->swapBuffers();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(GLDisplay::shared().readPresentedFrame(rgba, w, h));
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 320);
    // Each channel is either empty or full, so the values survive 5-6-5 storage exactly.
    const RGBA red{255, 0, 0, 255}, yellow{255, 255, 0, 255}, white{255, 255, 255, 255}, black{0, 0, 0, 255};
    // GL (x, y) -> window row 319 - y, column x.
    EXPECT_EQ(pixelAt(rgba, w, 0, 319), red);
    // The 60 x 20 quad covers columns 0 to 59 and rows 300 to 319; column 60 and row 299 are the
    // first outside it.
    EXPECT_EQ(pixelAt(rgba, w, 59, 300), red);
    EXPECT_EQ(pixelAt(rgba, w, 60, 319), black);
    EXPECT_EQ(pixelAt(rgba, w, 0, 299), black);
    EXPECT_EQ(pixelAt(rgba, w, 479, 0), yellow);
    EXPECT_EQ(pixelAt(rgba, w, 440, 39), yellow);
    EXPECT_EQ(pixelAt(rgba, w, 200, 219), white);
    EXPECT_EQ(pixelAt(rgba, w, 279, 100), white);
    EXPECT_EQ(pixelAt(rgba, w, 280, 150), black);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(std::string(keep) + ".landscape.png");
}

// Start-up work put off until the first frame is shown runs after the swap,
// from the run loop, once.
TEST_F(EAGLViewTest, WorkPutOffUntilAPresentRunsOnceFromTheRunLoopAfterIt) {
    EAGLView* view = makeView();
    ASSERT_NE(view, nullptr);
    view->layoutIfNeeded();
    int ran = 0;
    EAGLView::afterNextPresent([&] { ++ran; });
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(ran, 0);  // nothing presented yet
    view->swapBuffers();
    EXPECT_EQ(ran, 0);  // not inside the swap
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(ran, 1);
    // A second present must not run the same work again: it is dropped once it has run.
    view->swapBuffers();
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(ran, 1);
}

}  // namespace
