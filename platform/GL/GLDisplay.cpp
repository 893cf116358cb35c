#include "GL/GLDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <EGL/egl.h>

#include "Foundation/NSLog.h"
#include "Foundation/NSThread.h"
#include "QuartzCore/CADisplayClock.h"
#include "QuartzCore/CADisplayLink.h"

GLDisplay& GLDisplay::shared() {
    static GLDisplay* display = new GLDisplay();  // lives as long as the process
    return *display;
}

void GLDisplay::configure(const GLDisplayConfig& config) {
    if (!isOpen()) config_ = config;
}

bool GLDisplay::fail(const std::string& what) {
    error_ = what + ": " + SDL_GetError();
    return false;
}

bool GLDisplay::isHeadless() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

namespace {
int roundUpToPixels(float v) { return static_cast<int>(std::lround(std::ceil(v - 1e-4f))); }

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
}  // namespace

bool GLDisplay::open() {
    if (window_) return true;
    if (!NSThread::isMainThread()) {
        error_ = "the display opens on the main thread";
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Touches arrive as touches and the mouse as the mouse; neither is
        // turned into the other.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video");
        ownsVideo_ = true;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The engine draws into framebuffer objects with their own depth buffers;
    // the window only shows finished frames.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    CGSize land = landscapeSize();
    float z = config_.zoom;
    if (z <= 0) {
        z = config_.scale;
        if (!isHeadless()) z = std::max(z, std::ceil(960.0f / land.width));
    }
    int w = roundUpToPixels(land.width * z), h = roundUpToPixels(land.height * z);
    // A window larger than the screen would hang over its edges (at a
    // negative position, its title bar out of reach): the largest zoom that
    // fits the display's usable area (without panels and docks) instead.
    SDL_Rect usable{};
    if (!isHeadless() && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (w > usable.w || h > usable.h)) {
        const float fit = std::min(usable.w / land.width, usable.h / land.height);
        const int fw = std::max(1, static_cast<int>(land.width * fit)), fh = std::max(1, static_cast<int>(land.height * fit));
        NSLog("GLDisplay: a window of %d x %d pixels does not fit the display's usable %d x %d; opening it at %d x %d "
              "(window scale %.2f)",
              w, h, usable.w, usable.h, fw, fh, fit);
        w = fw;
        h = fh;
    }
    SDL_Window* prevWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext prevContext = SDL_GL_GetCurrentContext();
    // On X11 Mesa's EGL sends every finished frame through the server's
    // socket (a 2 MB put-image a frame) where its GLX hands it over in
    // shared memory, several times faster. SDL takes GLX for an ES context
    // only when the version asked while the window is made has a GLX
    // profile (2.0 and up), so the window is made asking for 2.0 and the
    // context then asks for 1.1 (GLX_EXT_create_context_es_profile). When
    // that fails the window is made again on EGL, as before.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* present = std::getenv("BIRD_GL_PRESENT");
    const bool tryGLX = driver && std::strcmp(driver, "x11") == 0 && !(present && std::strcmp(present, "egl") == 0);
    for (int attempt = tryGLX ? 0 : 1; attempt < 2 && !context_; ++attempt) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, attempt == 0 ? 2 : 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, attempt == 0 ? 0 : 1);
        window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return fail("window");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        context_ = SDL_GL_CreateContext(window_);
        if (context_) break;
        fail("GL ES 1.1 context");
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (attempt == 0) NSLog("GLDisplay: no GL ES 1.1 context through GLX (%s); presenting through EGL", error_);
    }
    if (!context_) return false;
    presentsThroughEGL_ = eglGetCurrentContext() != EGL_NO_CONTEXT;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    GLSetExtensionString(ext ? ext : "");
    if (!GLLoadExtensionEntryPoints()) {
        error_ = "the driver lacks GL_OES_framebuffer_object";
        SDL_GL_MakeCurrent(prevWindow, prevContext);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        context_ = nullptr;
        window_ = nullptr;
        return false;
    }
    SDL_GL_SetSwapInterval(0);  // the display link paces frames, not the swap

    // The presentation context's state is set once: a unit square with one texture.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // textures above the frame
    glGenTextures(1, &frameTexture_);
    glBindTexture(GL_TEXTURE_2D, frameTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffersOES(1, &copyFramebuffer_);
    glClearColor(0, 0, 0, 1);
    const GLenum bitNames[] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
    for (int i = 0; i < 4; ++i) glGetIntegerv(bitNames[i], &windowBits_[i]);
    headless_ = isHeadless();
    lastDrawnDirectly_ = false;
    keptFrame_.clear();
    SDL_GL_MakeCurrent(prevWindow ? prevWindow : window_, prevContext);
    frames_ = 0;
    textureWidth_ = textureHeight_ = 0;
    shown_.clear();
    return true;
}

void GLDisplay::close() {
    if (!window_) return;
    if (SDL_GL_MakeCurrent(window_, context_) == 0) {
        glDeleteTextures(1, &frameTexture_);
        glDeleteFramebuffersOES(1, &copyFramebuffer_);
    }
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    frameTexture_ = copyFramebuffer_ = 0;
    shown_.clear();
    GLSetExtensionString("");
    if (ownsVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        ownsVideo_ = false;
    }
}

void GLDisplay::show() {
    if (window_) SDL_ShowWindow(window_);
}

uint32_t GLDisplay::windowID() const { return window_ ? SDL_GetWindowID(window_) : 0; }

SDL_GLContext GLDisplay::createContext() {
    if (!open()) return nullptr;
    SDL_Window* prevWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext prevContext = SDL_GL_GetCurrentContext();
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        fail("make the display context current");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext created = SDL_GL_CreateContext(window_);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!created) fail("GL ES 1.1 context");
    SDL_GL_MakeCurrent(prevContext ? (prevWindow ? prevWindow : window_) : nullptr, prevContext);
    return created;
}

void GLDisplay::destroyContext(SDL_GLContext context) {
    if (!context) return;
    if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
}

SDL_Window* GLDisplay::createSurface() {
    if (!open()) return nullptr;
    // A window made while ES 1.1 is asked for gets an EGL surface, which the
    // display's GLX contexts cannot be current on: ask as the display's
    // window was made.
    if (!presentsThroughEGL_) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    SDL_Window* surface = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    if (!surface) fail("surface window");
    return surface;
}

bool GLDisplay::makePresentationCurrent() {
    callerWindow_ = SDL_GL_GetCurrentWindow();
    callerContext_ = SDL_GL_GetCurrentContext();
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void GLDisplay::restoreCaller() {
    SDL_GL_MakeCurrent(callerContext_ ? (callerWindow_ ? callerWindow_ : window_) : nullptr, callerContext_);
    callerWindow_ = nullptr;
    callerContext_ = nullptr;
}

float GLDisplay::zoom() const {
    if (!window_) return config_.zoom > 0 ? config_.zoom : config_.scale;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return static_cast<float>(w) / landscapeSize().width;
}

CGPoint GLDisplay::viewPointForWindowPoint(float wx, float wy) const {
    float z = zoom();
    return CGPointMake(config_.portraitWidth - wy / z, wx / z);
}

CGPoint GLDisplay::windowPointForViewPoint(CGPoint p) const {
    float z = zoom();
    return CGPointMake(p.y * z, (config_.portraitWidth - p.x) * z);
}

void GLDisplay::drawFrame() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, w, h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    // The window stays opaque whatever alpha the textures hold.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    for (size_t i = 0; i < shown_.size(); ++i) {
        const GLDisplayTexture& frame = shown_[i];
        if (frame.width <= 0 || frame.height <= 0) continue;
        // Whole multiples of the frame stay sharp; other sizes are smoothed.
        bool exact = (w % frame.height == 0) && (h % frame.width == 0) && (w / frame.height == h / frame.width);
        GLint filter = exact ? GL_NEAREST : GL_LINEAR;
        glBindTexture(GL_TEXTURE_2D, frame.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        if (i == 1) glEnable(GL_BLEND);
        // Window (u, v), origin bottom left, shows the portrait frame's point
        // (v, 1 - u) in the same unit measure: the portrait top is at the
        // window's left, its left edge at the window's bottom.
        GLfloat s = static_cast<GLfloat>(frame.width) / static_cast<GLfloat>(frame.textureWidth);
        GLfloat t = static_cast<GLfloat>(frame.height) / static_cast<GLfloat>(frame.textureHeight);
        const GLfloat vertices[] = {0, 0, 1, 0, 0, 1, 1, 1};
        const GLfloat texCoords[] = {0, t, 0, 0, s, t, s, 0};
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_BLEND);
}

void GLDisplay::waitForRefresh() {
    // Off screen nobody watches, and fixed steps and manual refreshes run as
    // fast as they can.
    if (headless_ || !config_.paceToRefresh || CADisplayLink::mode() != CADisplayLinkMode::RealTime) return;
    // The swap returns at once (no vertical blank to wait for): the frame is
    // finished first, so that the swap at the refresh only hands it over,
    // and shown at the display clock's next refresh as a vertical blank
    // would show it; one not ready by then is shown at once.
    glFinish();
    CADisplayClock::shared().waitForNextRefresh();
}

bool GLDisplay::presentTextures(const GLDisplayTexture* textures, size_t count) {
    if (!window_ || !NSThread::isMainThread() || !textures || count == 0) return false;
    for (size_t i = 0; i < count; ++i) {
        const GLDisplayTexture& t = textures[i];
        if (t.texture == 0 || t.width <= 0 || t.height <= 0 || t.textureWidth < t.width ||
            t.textureHeight < t.height)
            return false;
    }
    glFlush();
    if (!makePresentationCurrent()) {
        restoreCaller();
        return false;
    }
    shown_.assign(textures, textures + count);
    drawFrame();
    waitForRefresh();
    SDL_GL_SwapWindow(window_);
    lastDrawnDirectly_ = false;
    ++frames_;
    restoreCaller();
    return true;
}

void GLDisplay::forgetTexture(GLuint texture) {
    std::erase_if(shown_, [texture](const GLDisplayTexture& t) { return t.texture == texture; });
}

bool GLDisplay::present(GLuint colorRenderbuffer, int width, int height) {
    if (!window_ || !NSThread::isMainThread() || colorRenderbuffer == 0 || width <= 0 || height <= 0) return false;
    glFlush();
    if (!makePresentationCurrent()) {
        restoreCaller();
        return false;
    }
    bool ok = true;
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, copyFramebuffer_);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colorRenderbuffer);
    if (glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        ok = false;
    } else {
        glBindTexture(GL_TEXTURE_2D, frameTexture_);
        int tw = nextPowerOfTwo(width), th = nextPowerOfTwo(height);
        if (tw != textureWidth_ || th != textureHeight_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
            textureWidth_ = tw;
            textureHeight_ = th;
        }
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        shown_.assign(1, GLDisplayTexture{frameTexture_, width, height, textureWidth_, textureHeight_});
    }
    // Let go of the engine's renderbuffer so deleting it frees it.
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
    if (ok) {
        drawFrame();
        waitForRefresh();
        SDL_GL_SwapWindow(window_);
        lastDrawnDirectly_ = false;
        ++frames_;
    }
    restoreCaller();
    return ok;
}

bool GLDisplay::showsFrameDirectly(int width, int height, int redBits, int greenBits, int blueBits,
                                   int alphaBits) const {
    if (!window_ || width <= 0 || height <= 0) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // The window has no alpha channel: destination alpha reads as one there,
    // which no blend function of the engine's depends on.
    (void)alphaBits;
    return w == height && h == width && redBits == windowBits_[0] && greenBits == windowBits_[1] &&
           blueBits == windowBits_[2];
}

bool GLDisplay::readWindow(std::vector<uint8_t>& raw, int& width, int& height) {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    raw.resize(static_cast<size_t>(width) * height * 4);
    // RGBA rows are whole words: the default pack alignment holds them as they are.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    return glGetError() == GL_NO_ERROR;
}

bool GLDisplay::presentWindow() {
    if (!window_ || !NSThread::isMainThread() || SDL_GL_GetCurrentWindow() != window_ ||
        !SDL_GL_GetCurrentContext())
        return false;
    if (config_.keepLastFrame && !headless_ && !readWindow(keptFrame_, keptWidth_, keptHeight_)) keptFrame_.clear();
    waitForRefresh();
    SDL_GL_SwapWindow(window_);
    lastDrawnDirectly_ = true;
    ++frames_;
    return true;
}

bool GLDisplay::readPresentedFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    // Nothing presented yet, or the shown texture was forgotten.
    if (!window_ || (!lastDrawnDirectly_ && shown_.empty()) || !NSThread::isMainThread()) return false;
    std::vector<uint8_t> raw;
    int w = 0, h = 0;
    if (lastDrawnDirectly_ && !headless_) {
        // A visible window's swap lost the frame; only a kept copy has it.
        if (keptFrame_.empty()) return false;
        raw = keptFrame_;
        w = keptWidth_;
        h = keptHeight_;
    } else {
        if (!makePresentationCurrent()) {
            restoreCaller();
            return false;
        }
        if (lastDrawnDirectly_) {
            // A headless window keeps what was drawn into it across the swap.
            glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
        } else {
            drawFrame();
        }
        bool ok = readWindow(raw, w, h);
        restoreCaller();
        if (!ok) return false;
    }
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[y * row], &raw[(h - 1 - y) * row], row);
    width = w;
    height = h;
    return true;
}
