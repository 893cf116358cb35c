#pragma once
// The process's one window and the way finished frames reach it.
//
// The engine keeps the phone's geometry: its view is portrait (320 by 480
// points on a phone). The window is landscape, as the player holds the device
// with the home button on the right (landscape left), so a portrait frame of W
// by H pixels fills a landscape window of H by W points times the window's
// zoom. A frame reaches the window in one of two ways:
// - When the window has exactly the frame's pixels (H by W, same colour
//   bits), the engine draws straight into the window's own framebuffer with a
//   quarter turn in its projection, and presenting is only the buffer swap
//   (presentWindow).
// - Otherwise the engine draws into a framebuffer object whose colour is a
//   texture of the frame's format, and presenting draws that texture turned
//   upright into the window (presentTextures); nothing is copied. Textures
//   given after the first are drawn above it, blended (premultiplied alpha).
// - A frame drawn into a colour renderbuffer is copied into a texture of the
//   display's and drawn so (present).
// Drawing into the window runs in a context of the display's own (sharing
// objects with every engine context), so the engine's GL state is never
// touched by it.
//
// Window point (wx, wy) (SDL window coordinates, origin top left) maps to the
// view's portrait point (W - wy / z, wx / z), where W is the portrait width in
// points and z = window width / landscape width in points.
//
// Opening needs SDL video; set SDL_VIDEODRIVER=offscreen to run headless. All
// calls belong on the main thread unless said otherwise.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "GL/GLES.h"

struct GLDisplayConfig {
    // The device's portrait screen in points and its pixels per point.
    float portraitWidth = 320;
    float portraitHeight = 480;
    float scale = 1;
    // Window pixels per landscape point; 0 picks one: the screen scale when
    // headless, otherwise at least 960 by 640 window pixels.
    float zoom = 0;
    std::string title = "Bird";
    // Keep a copy of every frame drawn straight into a visible window, whose
    // buffer swap loses it, so that readPresentedFrame can answer (a
    // screenshot was asked for). A headless window keeps its frame anyway.
    bool keepLastFrame = false;
    // In a window and in real time, frames are shown on the refreshes of
    // CADisplayClock (one a refresh at most), as the swap of a display with
    // a vertical blank would show them; a frame not ready by its refresh is
    // shown at once and the refreshes follow on from it.
    bool paceToRefresh = true;
};

// A texture shown in the window: a portrait frame of `width` by `height`
// pixels in the lower left corner of a texture of `textureWidth` by
// `textureHeight`.
struct GLDisplayTexture {
    GLuint texture = 0;
    int width = 0, height = 0;
    int textureWidth = 0, textureHeight = 0;
};

class GLDisplay {
public:
    static GLDisplay& shared();

    // Takes effect at the next open; ignored while open.
    void configure(const GLDisplayConfig& config);
    const GLDisplayConfig& config() const { return config_; }

    // Creates the window (hidden until show) and the presentation context;
    // idempotent. Answers false (with lastError) when SDL or GL refuses.
    bool open();
    bool isOpen() const { return window_ != nullptr; }
    void close();
    void show();
    const std::string& lastError() const { return error_; }

    SDL_Window* window() const { return window_; }
    uint32_t windowID() const;
    bool isHeadless() const;
    // Whether frames reach the window through EGL (headless, or where GLX
    // cannot make an ES context); otherwise through GLX.
    bool presentsThroughEGL() const { return presentsThroughEGL_; }

    // A new ES 1.1 context sharing objects with the display's; the calling
    // thread's current context is left as it was. Opens the display first.
    SDL_GLContext createContext();
    void destroyContext(SDL_GLContext context);
    // A hidden window of one pixel that contexts made by createContext can
    // be current on in another thread (main thread; the caller destroys it).
    SDL_Window* createSurface();

    // Copies the colour renderbuffer (of the calling thread's current context,
    // `width` by `height` pixels, portrait) turned upright into the window and
    // swaps. The caller's context stays current.
    bool present(GLuint colorRenderbuffer, int width, int height);
    // Draws the textures, the first upright filling the window and the rest
    // above it, and swaps. The caller's context stays current. The textures
    // must live until the next present or forgetTexture.
    bool presentTextures(const GLDisplayTexture* textures, size_t count);
    // The texture is about to be deleted: a screenshot no longer draws it.
    void forgetTexture(GLuint texture);
    // Whether a portrait frame of `width` by `height` pixels whose colour
    // buffer has these bits can be drawn straight into the window: the window
    // is `height` by `width` pixels with the same colour bits.
    bool showsFrameDirectly(int width, int height, int redBits, int greenBits, int blueBits, int alphaBits) const;
    // Shows what the calling thread's current context (whose surface is the
    // window) drew into the window's own framebuffer: swaps (main thread).
    bool presentWindow();
    // Frames presented since the display opened.
    uint64_t presentedFrameCount() const { return frames_; }

    // The last presented frame as the window shows it: top row first, RGBA,
    // window-sized. A copied frame is drawn again into the window's
    // framebuffer and read back with glReadPixels, so it holds whatever the
    // buffer swap did; a frame drawn straight into the window is read from it
    // (headless) or from the copy kept for keepLastFrame.
    bool readPresentedFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // Geometry. Window sizes are in SDL window coordinates.
    CGSize landscapeSize() const { return CGSizeMake(config_.portraitHeight, config_.portraitWidth); }
    float zoom() const;
    CGPoint viewPointForWindowPoint(float wx, float wy) const;
    CGPoint windowPointForViewPoint(CGPoint viewPoint) const;

private:
    GLDisplay() = default;
    bool makePresentationCurrent();
    void restoreCaller();
    void drawFrame();
    void waitForRefresh();
    bool readWindow(std::vector<uint8_t>& raw, int& width, int& height);
    bool fail(const std::string& what);

    GLDisplayConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint copyFramebuffer_ = 0;
    GLuint frameTexture_ = 0;  // the copy of a renderbuffer's frame
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<GLDisplayTexture> shown_;  // what the window shows, bottom first
    uint64_t frames_ = 0;
    int windowBits_[4] = {};  // red, green, blue, alpha of the window's colour buffer
    bool lastDrawnDirectly_ = false;
    bool headless_ = false;
    bool presentsThroughEGL_ = true;
    std::vector<uint8_t> keptFrame_;  // bottom row first, for keepLastFrame
    int keptWidth_ = 0, keptHeight_ = 0;
    SDL_Window* callerWindow_ = nullptr;
    SDL_GLContext callerContext_ = nullptr;
    bool ownsVideo_ = false;
    std::string error_;
};
