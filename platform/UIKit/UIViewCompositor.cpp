#include "UIKit/UIViewCompositor.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CAAnimationClock.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIFadingClipView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

namespace {

// Whether the space-separated list of the GL's extensions names this one.
bool compositorGLNames(const char* names, std::string_view name) {
    for (std::string_view rest = names ? names : ""; !rest.empty();) {
        const size_t end = std::min(rest.find(' '), rest.size());
        if (rest.substr(0, end) == name) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

int powerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The state of the caller's context that drawing the quads changes.
class SavedState {
public:
    SavedState() {
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
        for (size_t i = 0; i < std::size(caps_); ++i) enabled_[i] = glIsEnabled(caps_[i]);
        for (size_t i = 0; i < std::size(arrays_); ++i) arrayOn_[i] = glIsEnabled(arrays_[i]);
        glGetIntegerv(GL_BLEND_SRC, &blendSrc_);
        glGetIntegerv(GL_BLEND_DST, &blendDst_);
        glGetFloatv(GL_CURRENT_COLOR, color_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack_);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &texEnv_);
        savePointer(GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
                    GL_VERTEX_ARRAY_BUFFER_BINDING, vertex_);
        savePointer(GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
                    GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, texCoord_);
        savePointer(GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
                    GL_COLOR_ARRAY_BUFFER_BINDING, color4_);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }

    ~SavedState() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(matrixMode_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        for (size_t i = 0; i < std::size(caps_); ++i) enabled_[i] ? glEnable(caps_[i]) : glDisable(caps_[i]);
        for (size_t i = 0; i < std::size(arrays_); ++i)
            arrayOn_[i] ? glEnableClientState(arrays_[i]) : glDisableClientState(arrays_[i]);
        glBlendFunc(static_cast<GLenum>(blendSrc_), static_cast<GLenum>(blendDst_));
        glColor4f(color_[0], color_[1], color_[2], color_[3]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texEnv_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(vertex_.buffer));
        glVertexPointer(vertex_.size, static_cast<GLenum>(vertex_.type), vertex_.stride, vertex_.pointer);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(texCoord_.buffer));
        glTexCoordPointer(texCoord_.size, static_cast<GLenum>(texCoord_.type), texCoord_.stride, texCoord_.pointer);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(color4_.buffer));
        glColorPointer(color4_.size, static_cast<GLenum>(color4_.type), color4_.stride, color4_.pointer);
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    }

    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    struct Pointer {
        GLint size = 4, type = GL_FLOAT, stride = 0, buffer = 0;
        void* pointer = nullptr;
    };
    static void savePointer(GLenum which, GLenum size, GLenum type, GLenum stride, GLenum buffer, Pointer& p) {
        glGetPointerv(which, &p.pointer);
        glGetIntegerv(size, &p.size);
        glGetIntegerv(type, &p.type);
        glGetIntegerv(stride, &p.stride);
        glGetIntegerv(buffer, &p.buffer);
    }

    static constexpr GLenum caps_[] = {GL_BLEND,      GL_TEXTURE_2D, GL_DEPTH_TEST, GL_SCISSOR_TEST,
                                       GL_ALPHA_TEST, GL_CULL_FACE,  GL_LIGHTING,   GL_STENCIL_TEST};
    static constexpr GLenum arrays_[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY,
                                         GL_POINT_SIZE_ARRAY_OES};
    GLint viewport_[4] = {};
    GLint matrixMode_ = GL_MODELVIEW;
    GLboolean enabled_[std::size(caps_)] = {};
    GLboolean arrayOn_[std::size(arrays_)] = {};
    GLint blendSrc_ = GL_ONE, blendDst_ = GL_ZERO;
    GLfloat color_[4] = {1, 1, 1, 1};
    GLint texture_ = 0, arrayBuffer_ = 0, unpack_ = 4, texEnv_ = GL_MODULATE;
    Pointer vertex_, texCoord_, color4_;
};

bool finite(CGAffineTransform t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// Keeps a rectangle's sides on the screen's axes (no turn but quarter turns).
bool axisAligned(CGAffineTransform t) {
    const float eps = 1e-5f;
    return (std::fabs(t.b) < eps && std::fabs(t.c) < eps) || (std::fabs(t.a) < eps && std::fabs(t.d) < eps);
}

bool contains(CGRect outer, CGRect inner) {
    const float eps = 1e-3f;
    return inner.origin.x >= outer.origin.x - eps && inner.origin.y >= outer.origin.y - eps &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + eps &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + eps;
}

// Adds to `out` what of `r` lies outside `hole`: up to four rectangles;
// answers whether they overlap.
bool subtract(CGRect r, CGRect hole, std::vector<CGRect>& out) {
    const float eps = 1e-3f;
    const float rx1 = r.origin.x + r.size.width, ry1 = r.origin.y + r.size.height;
    const float hx1 = hole.origin.x + hole.size.width, hy1 = hole.origin.y + hole.size.height;
    if (!(hole.origin.x < rx1 - eps && hx1 > r.origin.x + eps && hole.origin.y < ry1 - eps && hy1 > r.origin.y + eps)) {
        out.push_back(r);
        return false;
    }
    const float y0 = std::max(r.origin.y, hole.origin.y), y1 = std::min(ry1, hy1);
    if (hole.origin.y > r.origin.y + eps) out.push_back(CGRectMake(r.origin.x, r.origin.y, r.size.width, hole.origin.y - r.origin.y));
    if (hy1 < ry1 - eps) out.push_back(CGRectMake(r.origin.x, hy1, r.size.width, ry1 - hy1));
    if (hole.origin.x > r.origin.x + eps) out.push_back(CGRectMake(r.origin.x, y0, hole.origin.x - r.origin.x, y1 - y0));
    if (hx1 < rx1 - eps) out.push_back(CGRectMake(hx1, y0, rx1 - hx1, y1 - y0));
    return true;
}

CGRect intersect(CGRect a, CGRect b) {
    const float x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    const float x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (!(x1 > x0) || !(y1 > y0)) return CGRectMake(x0, y0, 0, 0);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// How a transition shows the layer's subtree: whether, moved by how much (in
// the layer's own points) and at what opacity.
struct TransitionLook {
    bool visible = true;
    CGPoint offset = CGPointZero;
    float alpha = 1;
};

TransitionLook transitionLook(const CALayerState& s) {
    TransitionLook look;
    const bool shownNow = !s.hidden;
    look.visible = shownNow;
    if (!s.inTransition) return look;
    const float p = static_cast<float>(s.transitionProgress);
    const float w = s.bounds.size.width, h = s.bounds.size.height;
    // Where the subtree starts when it comes in from the subtype's edge.
    CGPoint edge = CGPointMake(-w, 0);
    if (s.transitionSubtype == kCATransitionFromRight) edge = CGPointMake(w, 0);
    else if (s.transitionSubtype == kCATransitionFromTop) edge = CGPointMake(0, -h);
    else if (s.transitionSubtype == kCATransitionFromBottom) edge = CGPointMake(0, h);
    const std::string& type = s.transitionType;
    if (type == kCATransitionMoveIn || type == kCATransitionPush) {
        if (shownNow) {
            look.offset = CGPointMake(edge.x * (1 - p), edge.y * (1 - p));
        } else if (type == kCATransitionPush && s.shownBefore) {
            look.visible = true;
            look.offset = CGPointMake(-edge.x * p, -edge.y * p);
        }
    } else if (type == kCATransitionReveal) {
        if (!shownNow && s.shownBefore) {
            look.visible = true;
            look.offset = CGPointMake(edge.x * p, edge.y * p);
        }
    } else {  // a fade
        if (shownNow) {
            look.alpha = p;
        } else if (s.shownBefore) {
            look.visible = true;
            look.alpha = 1 - p;
        }
    }
    return look;
}

}  // namespace

UIViewCompositor& UIViewCompositor::shared() {
    static UIViewCompositor* compositor = new UIViewCompositor();  // lives as long as the process
    return *compositor;
}

// Paint order: a view, then its subviews from the first. Everything painted
// before the GL view lies under its opaque frame and is dropped.
void UIViewCompositor::collect(UIView* view, CGAffineTransform parentToScreen, float parentAlpha, bool clipped,
                               CGRect clip, UIView* glView, std::vector<Placed>& out, Fade fade) {
    CALayer* layer = view->layer();
    const CALayerState state = layer ? layer->presentationState() : CALayerState{};
    const TransitionLook look = transitionLook(state);
    if (!look.visible) return;
    const float alpha = parentAlpha * state.opacity * look.alpha;
    if (!(alpha > 0)) return;
    CGAffineTransform toScreen = parentToScreen;
    if (view->superview()) {
        const float det = state.transform.a * state.transform.d - state.transform.b * state.transform.c;
        if (!(det != 0) || !finite(state.transform)) return;  // flattened or not finite: nothing
        toScreen = CGAffineTransformConcat(UIView::placement(state.position, state.bounds, state.transform),
                                           parentToScreen);
    }
    if (state.inTransition)
        toScreen = CGAffineTransformConcat(CGAffineTransformMakeTranslation(look.offset.x, look.offset.y), toScreen);
    if (!finite(toScreen)) return;
    if (view == glView) out.clear();
    else out.push_back({Ref<UIView>(view), toScreen, alpha, state.bounds, clipped, clip, false, fade});
    if (layer && layer->masksToBounds()) {
        const CGRect own = CGRectApplyAffineTransform(state.bounds, toScreen);
        clip = clipped ? intersect(clip, own) : own;
        clipped = true;
        if (!(clip.size.width > 0 && clip.size.height > 0)) return;
        // The fades follow the view's own right and left edges, turned by quarter turns at most.
        const float scale = std::hypot(toScreen.a, toScreen.b);
        const auto* fading = dynamic_cast<const UIFadingClipView*>(view);
        const float left = fading ? fading->leftEdgeFade() : 0;
        if ((view->rightEdgeFade() > 0 || left > 0) && axisAligned(toScreen) && scale > 0) {
            fade.axis = CGPointMake(toScreen.a / scale, toScreen.b / scale);
            const CGPoint edge = CGPointApplyAffineTransform(
                CGPointMake(CGRectGetMaxX(state.bounds), CGRectGetMinY(state.bounds)), toScreen);
            const CGPoint from = CGPointApplyAffineTransform(
                CGPointMake(CGRectGetMinX(state.bounds), CGRectGetMinY(state.bounds)), toScreen);
            fade.end = edge.x * fade.axis.x + edge.y * fade.axis.y;
            fade.width = std::min(view->rightEdgeFade(), state.bounds.size.width) * scale;
            fade.start = from.x * fade.axis.x + from.y * fade.axis.y;
            fade.startWidth = std::min(left, state.bounds.size.width) * scale;
        }
    }
    for (const Ref<UIView>& sub : view->subviewList())
        collect(sub.get(), toScreen, alpha, clipped, clip, glView, out, fade);
}

// From the top down: a view inside the area of an opaque view above it is
// covered. A cover is a view whose rendered contents are all opaque and fill
// its bounds (an opaque background colour does it, and so does opaque
// drawing), drawn whole and unfaded and turned by quarter turns at most. A
// view sliding in a transition covers too, where it is in this frame: its
// opaque contents replace the pixels under them wherever it is drawn, so
// what lies under them need not be drawn first. What decides is the contents' pixels, not the
// view's opaque promise: a view that makes no promise and fills itself with
// opaque colour hides what is under it all the same, and one that promises
// but leaves a pixel see-through covers nothing.
//
// Of a view turned by quarter turns at most, what the covers above leave is
// kept as rectangles (the part off the screen left out as well), and only
// they are drawn: a full-screen shade under the dashboard's opaque panels
// costs only the strips between them.
void UIViewCompositor::markCovered(std::vector<Placed>& placed, bool clipsToVisible, CGRect visible) {
    std::vector<CGRect>& covers = covers_;
    covers.clear();
    pieces_.clear();
    sceneShows_ = visible;
    if (!skipsHidden_) return;
    // Beyond that many pieces the whole quad is cheaper to set up than its cuts.
    constexpr size_t kMostPieces = 16;
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        Placed& p = *it;
        CGRect area = CGRectApplyAffineTransform(p.bounds, p.toScreen);
        if (p.clipped) area = intersect(area, p.clip);
        for (const CGRect& c : covers)
            if (contains(c, area)) p.covered = true;
        if (p.covered || !axisAligned(p.toScreen)) continue;
        {
            // What shows: the area on the screen less every cover above.
            const CGRect shown = clipsToVisible ? intersect(area, visible) : area;
            cut_.clear();
            if (shown.size.width > 0 && shown.size.height > 0) cut_.push_back(shown);
            bool cutAny = !(shown.size.width == area.size.width && shown.size.height == area.size.height);
            std::vector<CGRect>& next = next_;
            for (const CGRect& c : covers) {
                if (cut_.empty() || cut_.size() > kMostPieces) break;
                next.clear();
                for (const CGRect& r : cut_) cutAny = subtract(r, c, next) || cutAny;
                cut_.swap(next);
            }
            if (cut_.empty()) {
                p.covered = true;
                continue;
            }
            // A fade's colours are spread over the quad drawn: cut in pieces
            // they round a little differently, so a fading view is drawn whole.
            if (cutAny && cut_.size() <= kMostPieces && !p.fade.any()) {
                p.firstPiece = static_cast<int>(pieces_.size());
                p.pieceCount = static_cast<int>(cut_.size());
                pieces_.insert(pieces_.end(), cut_.begin(), cut_.end());
            }
        }
        UIView* v = p.view.get();
        CALayer* layer = v->layer();
        // A view in a fade lets what lies beneath show through the fade.
        if (!(p.alpha >= 1) || p.fade.any() || !layer || v->needsDisplay() ||
            !layer->contentsAreOpaque() || !(area.size.width > 0 && area.size.height > 0))
            continue;
        // The contents must reach every edge of the bounds as they are drawn.
        const float scale = layer->contentsScale() > 0 ? layer->contentsScale() : 1;
        const CGSize contents = CGSizeMake(static_cast<float>(layer->contentsWidth()) / scale,
                                           static_cast<float>(layer->contentsHeight()) / scale);
        if (contains(UIView::contentRect(v->contentMode(), p.bounds, contents), p.bounds)) covers.push_back(area);
    }
    // What the covers together leave of the frame, as one rectangle round the gaps.
    constexpr size_t kMostGaps = 64;
    cut_.assign(1, visible);
    for (const CGRect& c : covers) {
        next_.clear();
        for (const CGRect& r : cut_) subtract(r, c, next_);
        cut_.swap(next_);
        if (cut_.empty() || cut_.size() > kMostGaps) break;
    }
    if (cut_.size() > kMostGaps) return;
    sceneShows_ = CGRectMake(0, 0, 0, 0);
    for (const CGRect& r : cut_) {
        if (!(r.size.width > 0 && r.size.height > 0)) continue;
        if (!(sceneShows_.size.width > 0)) {
            sceneShows_ = r;
            continue;
        }
        const float x0 = std::min(sceneShows_.origin.x, r.origin.x), y0 = std::min(sceneShows_.origin.y, r.origin.y);
        const float x1 = std::max(CGRectGetMaxX(sceneShows_), CGRectGetMaxX(r));
        const float y1 = std::max(CGRectGetMaxY(sceneShows_), CGRectGetMaxY(r));
        sceneShows_ = CGRectMake(x0, y0, x1 - x0, y1 - y0);
    }
}

namespace {
bool whole(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }
}  // namespace

// Whether the quad (corners top left, top right, bottom left, bottom right)
// is axis aligned and maps one texel to one pixel on whole pixels.
bool UIViewCompositor::exactTexels(const GLfloat* v, const GLfloat* tc, int textureWidth, int textureHeight, CGRect area,
                                   float pixelsPerPointX, float pixelsPerPointY) {
    if (v[1] != v[3] || v[0] != v[4] || v[2] != v[6] || v[5] != v[7]) return false;
    const float x0 = (v[0] - area.origin.x) * pixelsPerPointX, x1 = (v[2] - area.origin.x) * pixelsPerPointX;
    const float y0 = (v[1] - area.origin.y) * pixelsPerPointY, y1 = (v[5] - area.origin.y) * pixelsPerPointY;
    const float s0 = tc[0] * static_cast<float>(textureWidth), s1 = tc[2] * static_cast<float>(textureWidth);
    const float t0 = tc[1] * static_cast<float>(textureHeight), t1 = tc[5] * static_cast<float>(textureHeight);
    return x1 > x0 && y1 > y0 && whole(x0) && whole(y0) && whole(s0) && whole(t0) && std::fabs((x1 - x0) - (s1 - s0)) < 1e-3f &&
           std::fabs((y1 - y0) - (t1 - t0)) < 1e-3f;
}

void UIViewCompositor::layOut(UIView* glView) {
    CAAnimationClock::shared().step();
    // Called every frame: the list keeps its room, and holds no view between frames.
    placed_.clear();
    for (UIWindow* window : UIWindow::windowsOnScreen())
        collect(window, CGAffineTransformIdentity, 1, false, CGRectZero, glView, placed_, Fade{});
}

// The part of the screen the GL view's frame shows.
CGRect UIViewCompositor::visibleArea(UIView* glView) {
    return glView ? CGRectApplyAffineTransform(glView->bounds(), glView->transformToWindow())
                  : UIScreen::mainScreen()->bounds();
}

CGRect UIViewCompositor::prepareFrame(UIView* glView, bool turnsProjection) {
    layOut(glView);
    prepared_ = true;
    preparedFor_ = glView;
    const CGRect whole = glView ? glView->bounds() : UIScreen::mainScreen()->bounds();
    if (placed_.empty()) return whole;
    const CGRect visible = visibleArea(glView);
    markCovered(placed_, !turnsProjection, visible);
    if (!(sceneShows_.size.width > 0 && sceneShows_.size.height > 0)) return CGRectMake(0, 0, 0, 0);
    if (!glView) return sceneShows_;
    // Back into the GL view's own points (turned by quarter turns at most: still a rectangle).
    return intersect(CGRectApplyAffineTransform(sceneShows_, CGAffineTransformInvert(glView->transformToWindow())), whole);
}

int UIViewCompositor::compositeOver(UIView* glView, int pixelWidth, int pixelHeight,
                                    const std::function<void()>& adjustProjection) {
    const int drawn = drawViews(glView, pixelWidth, pixelHeight, adjustProjection);
    // The frame's time is its step's, taken before the scene and the views were drawn.
    lastCompositeSeconds_ = std::max(0.0, CACurrentMediaTime() - CAAnimationClock::shared().frameTime());
    ++composites_;
    return drawn;
}

int UIViewCompositor::drawViews(UIView* glView, int pixelWidth, int pixelHeight,
                                const std::function<void()>& adjustProjection) {
    // Laid out already this frame, ahead of the scene: the same views are drawn.
    const bool prepared = prepared_ && preparedFor_ == glView;
    prepared_ = false;
    preparedFor_ = nullptr;
    if (!prepared) layOut(glView);
    std::vector<Placed>& placed = placed_;
    if ((placed.empty() && textures_.empty()) || pixelWidth <= 0 || pixelHeight <= 0) {
        placed.clear();
        return 0;
    }

    // Screen points to the GL view's own coordinates, which its surface shows.
    CGRect area = UIScreen::mainScreen()->bounds();
    CGAffineTransform screenToArea = CGAffineTransformIdentity;
    if (glView) {
        area = glView->bounds();
        screenToArea = CGAffineTransformInvert(glView->transformToWindow());
    }

    SavedState saved;
    glViewport(0, 0, pixelWidth, pixelHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y grows down, as in the views.
    glOrthof(area.origin.x, area.origin.x + area.size.width, area.origin.y + area.size.height, area.origin.y, -1, 1);
    if (adjustProjection) adjustProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum cap : {GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_CULL_FACE, GL_LIGHTING, GL_STENCIL_TEST})
        glDisable(cap);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Layers hold premultiplied colour.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (maxTextureSize_ <= 0) {
        GLint max = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
        maxTextureSize_ = max >= 64 ? max : 2048;
        const char* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        anySize_ = compositorGLNames(names, "GL_OES_texture_npot") ||
                   compositorGLNames(names, "GL_ARB_texture_non_power_of_two");
    }

    // The part of the screen the frame shows clips what is drawn, unless the caller turns the frame itself.
    if (!prepared) markCovered(placed, !adjustProjection, visibleArea(glView));
    for (auto& [serial, texture] : textures_) texture.used = false;
    int drawn = 0;
    bool solidShown = false;
    for (const Placed& p : placed) {
        UIView* view = p.view.get();
        CALayer* layer = view->layer();
        if (p.covered) {
            // Under an opaque view: its texture is kept, nothing is rendered or drawn.
            if (layer) {
                auto found = textures_.find(layer->serial());
                if (found != textures_.end()) found->second.used = true;
            }
            continue;
        }
        if (!(p.bounds.size.width > 0 && p.bounds.size.height > 0)) continue;  // nothing to show
        if (view->displayLayerIfNeeded(maxTextureSize_)) ++layersRendered_;
        if (!layer || layer->contentsWidth() <= 0) continue;
        // Contents of one colour are drawn as a quad of it: no texture.
        const bool solid = layer->hasSolidContents();
        solidShown = solidShown || solid;
        Texture* tp = nullptr;
        if (!solid) {
            tp = &textures_[layer->serial()];
            Texture& t = *tp;
            t.used = true;
            if (layer->contentsPixelsReleased() &&
                (t.version != layer->contentsVersion() || t.width < layer->contentsWidth() || t.height < layer->contentsHeight())) {
                // Let go of once copied into a texture since lost: rendered again.
                if (view->redisplayReleasedLayer(maxTextureSize_)) ++layersRendered_;
                if (layer->contentsWidth() <= 0 || layer->contents().empty()) continue;
            }
        }
        const int w = layer->contentsWidth(), h = layer->contentsHeight();
        if (tp) {
            Texture& t = *tp;
            if (!t.name) glGenTextures(1, &t.name);
            glBindTexture(GL_TEXTURE_2D, t.name);
            if (t.version != layer->contentsVersion() || t.width < w || t.height < h) {
                if (t.width < w || t.height < h) {
                    // Sides of any size where the GL takes them: a power of two
                    // round a screen-sized layer holds up to four times its pixels.
                    t.width = anySize_ ? w : powerOfTwo(w);
                    t.height = anySize_ ? h : powerOfTwo(h);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                    t.nearest = false;
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                }
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, layer->contents().data());
                t.version = layer->contentsVersion();
                t.clear = layer->contentsAreOpaque() ? CGRectZero : clearMiddle(layer->contents().data(), w, h);
                ++texturesFilled_;
                // The texture is the copy that is drawn (the software GL keeps one
                // of its own besides); the view renders again when it changes.
                view->releaseRenderedLayerPixels();
                t.onlyCopy = layer->contentsPixelsReleased();
                if (t.onlyCopy) t.layer = layer->lifetime();
            }
        }
        // The contents' rectangle in the bounds, through the view's placement,
        // in the GL view's coordinates; cut to the clip when there is one.
        const CGAffineTransform m = CGAffineTransformConcat(p.toScreen, screenToArea);
        const float scale = layer->contentsScale() > 0 ? layer->contentsScale() : 1;
        CGSize contentSize = CGSizeMake(static_cast<float>(w) / scale, static_cast<float>(h) / scale);
        // Contents rendered smaller than the texture limit allowed still fill the bounds.
        if (contentSize.width < view->bounds().size.width - 1 || contentSize.height < view->bounds().size.height - 1)
            contentSize = view->bounds().size;
        // A colour fills the bounds exactly.
        const CGRect r = solid ? p.bounds : UIView::contentRect(view->contentMode(), p.bounds, contentSize);
        const GLfloat s = tp ? static_cast<GLfloat>(w) / static_cast<GLfloat>(tp->width) : 1;
        const GLfloat u = tp ? static_cast<GLfloat>(h) / static_cast<GLfloat>(tp->height) : 1;
        // The rectangles to draw in bounds points: the contents' whole
        // rectangle cut to the clip, or the pieces opaque views above leave
        // (already cut to it) where the contents lie within the bounds.
        localRects_.clear();
        if (p.pieceCount >= 0 && axisAligned(m) && contains(p.bounds, r)) {
            const CGRect quadArea = CGRectApplyAffineTransform(r, m);
            const CGAffineTransform back = CGAffineTransformInvert(m);
            for (int k = 0; k < p.pieceCount; ++k) {
                const CGRect piece = CGRectApplyAffineTransform(pieces_[static_cast<size_t>(p.firstPiece + k)], screenToArea);
                const CGRect cut = intersect(piece, quadArea);
                if (cut.size.width > 0 && cut.size.height > 0) localRects_.push_back(CGRectApplyAffineTransform(cut, back));
            }
        } else if (p.clipped) {
            const CGRect clipArea = CGRectApplyAffineTransform(p.clip, screenToArea);
            const CGRect quadArea = CGRectApplyAffineTransform(r, m);
            const CGRect cut = intersect(quadArea, clipArea);
            if (!(cut.size.width > 0 && cut.size.height > 0)) continue;
            // The cut rectangle back in bounds points: the same corners, turned or not.
            if (axisAligned(m) && !contains(clipArea, quadArea))
                localRects_.push_back(CGRectApplyAffineTransform(cut, CGAffineTransformInvert(m)));
            else
                localRects_.push_back(r);
        } else {
            localRects_.push_back(r);
        }
        // A clear middle (a frame round what shows through it) is left
        // undrawn: blending nothing over the list costs a software rasteriser
        // every pixel. One texel in from its edges no filtered sample reaches
        // a drawn texel, and its edges go on whole pixels so that the quads
        // round it meet as the whole quad's pixels did.
        const CGRect clearTexels = tp ? tp->clear : CGRectZero;
        if (skipsHidden_ && clearTexels.size.width > 2 && axisAligned(m)) {
            const float px = pixelWidth / area.size.width, py = pixelHeight / area.size.height;
            const CGRect clearLocal = CGRectMake(
                r.origin.x + (clearTexels.origin.x + 1) / static_cast<float>(w) * r.size.width,
                r.origin.y + (clearTexels.origin.y + 1) / static_cast<float>(h) * r.size.height,
                (clearTexels.size.width - 2) / static_cast<float>(w) * r.size.width,
                (clearTexels.size.height - 2) / static_cast<float>(h) * r.size.height);
            const CGRect onArea = CGRectApplyAffineTransform(clearLocal, m);
            const float x0 = std::ceil((onArea.origin.x - area.origin.x) * px - 1e-3f) / px + area.origin.x;
            const float y0 = std::ceil((onArea.origin.y - area.origin.y) * py - 1e-3f) / py + area.origin.y;
            const float x1 =
                std::floor((onArea.origin.x + onArea.size.width - area.origin.x) * px + 1e-3f) / px + area.origin.x;
            const float y1 =
                std::floor((onArea.origin.y + onArea.size.height - area.origin.y) * py + 1e-3f) / py + area.origin.y;
            if (x1 > x0 && y1 > y0) {
                const CGRect hole =
                    CGRectApplyAffineTransform(CGRectMake(x0, y0, x1 - x0, y1 - y0), CGAffineTransformInvert(m));
                cut_.clear();
                for (const CGRect& lr : localRects_) subtract(lr, hole, cut_);
                localRects_.swap(cut_);
            }
        }
        if (localRects_.empty()) continue;
        // Opaque contents drawn unfaded replace what lies under them: no
        // blending, which a software rasteriser pays for with every pixel.
        const bool replaces = p.alpha >= 1 && layer->contentsAreOpaque() && !p.fade.any();
        if (replaces) glDisable(GL_BLEND);
        if (solid) glDisable(GL_TEXTURE_2D);
        // Premultiplied, as the textures' texels are.
        const float* colour = solid ? layer->solidColor() : nullptr;
        for (const CGRect& lr : localRects_) {
            // The quad's corners in bounds points: top left, top right, bottom left, bottom right.
            const CGPoint local[4] = {
                CGPointMake(lr.origin.x, lr.origin.y),
                CGPointMake(lr.origin.x + lr.size.width, lr.origin.y),
                CGPointMake(lr.origin.x, lr.origin.y + lr.size.height),
                CGPointMake(lr.origin.x + lr.size.width, lr.origin.y + lr.size.height),
            };
            // Where the quad meets a fade: the distance along the fade's axis is
            // affine in the view's own points; for quarter turns it follows one
            // of their axes, and the quad is cut where the band starts and ends.
            const CGAffineTransform& ts = p.toScreen;
            const Fade& fd = p.fade;
            const float gx = ts.a * fd.axis.x + ts.b * fd.axis.y, gy = ts.c * fd.axis.x + ts.d * fd.axis.y;
            const bool fades = fd.any() && (std::fabs(gx) < 1e-5f) != (std::fabs(gy) < 1e-5f);
            const bool alongX = std::fabs(gx) >= 1e-5f;
            const float v0 = ts.tx * fd.axis.x + ts.ty * fd.axis.y;
            auto fadeAlpha = [&](CGPoint q) {
                const float v = v0 + gx * q.x + gy * q.y;
                float shown = 1.0f;
                if (fd.width > 0) shown = std::clamp((fd.end - v) / fd.width, 0.0f, 1.0f);
                if (fd.startWidth > 0) shown *= std::clamp((v - fd.start) / fd.startWidth, 0.0f, 1.0f);
                return shown;
            };
            // The pieces along the cut axis, in the view's own points: cut
            // where each band starts and ends, so that the colours, spread
            // linearly over a piece, follow the fade.
            float cuts[6];
            int cutCount = 0;
            const float t0 = alongX ? local[0].x : local[0].y, t1 = alongX ? local[3].x : local[3].y;
            cuts[cutCount++] = t0;
            if (fades) {
                const float g = alongX ? gx : gy;
                const float base = v0 + (alongX ? gy * local[0].y : gx * local[0].x);
                float bands[4];
                int bandCount = 0;
                if (fd.width > 0) {
                    bands[bandCount++] = fd.end - fd.width;
                    bands[bandCount++] = fd.end;
                }
                if (fd.startWidth > 0) {
                    bands[bandCount++] = fd.start;
                    bands[bandCount++] = fd.start + fd.startWidth;
                }
                for (int i = 0; i < bandCount; ++i) {
                    const float c = (bands[i] - base) / g;
                    if (c > t0 && c < t1) cuts[cutCount++] = c;
                }
                // In order along the axis (a few at most: put in place one by one).
                for (int i = 2; i < cutCount; ++i)
                    for (int j = i; j > 1 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
            }
            cuts[cutCount++] = t1;
            for (int piece = 0; piece + 1 < cutCount; ++piece) {
                CGPoint corners[4] = {local[0], local[1], local[2], local[3]};
                if (fades) {
                    const float from = cuts[piece], to = cuts[piece + 1];
                    if (alongX) {
                        corners[0].x = corners[2].x = from;
                        corners[1].x = corners[3].x = to;
                    } else {
                        corners[0].y = corners[1].y = from;
                        corners[2].y = corners[3].y = to;
                    }
                    const CGPoint mid = CGPointMake((corners[0].x + corners[3].x) / 2, (corners[0].y + corners[3].y) / 2);
                    if (!(fadeAlpha(mid) > 0)) continue;  // past the fade: nothing shows
                }
                GLfloat vertices[8];
                GLfloat texCoords[8];
                GLfloat colors[16];
                for (int i = 0; i < 4; ++i) {
                    const CGPoint c = CGPointApplyAffineTransform(corners[i], m);
                    vertices[2 * i] = c.x;
                    vertices[2 * i + 1] = c.y;
                    // The layer's first row is the top of the view.
                    texCoords[2 * i] = (corners[i].x - r.origin.x) / r.size.width * s;
                    texCoords[2 * i + 1] = (corners[i].y - r.origin.y) / r.size.height * u;
                    const float left = fades ? fadeAlpha(corners[i]) : 1.0f;
                    for (int k = 0; k < 4; ++k) colors[4 * i + k] = p.alpha * left * (colour ? colour[k] : 1.0f);
                }
                // Contents that land texel for pixel (upright, unscaled, on whole
                // pixels) look the same sampled nearest, which costs a software
                // rasteriser much less than filtering.
                if (tp) {
                    Texture& t = *tp;
                    const bool nearest = !adjustProjection && !fades &&
                                         exactTexels(vertices, texCoords, t.width, t.height, area,
                                                     pixelWidth / area.size.width, pixelHeight / area.size.height);
                    if (nearest != t.nearest) {
                        const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                        t.nearest = nearest;
                    }
                }
                if (fades) {
                    glEnableClientState(GL_COLOR_ARRAY);
                    glColorPointer(4, GL_FLOAT, 0, colors);
                } else {
                    glColor4f(colors[0], colors[1], colors[2], colors[3]);
                }
                glVertexPointer(2, GL_FLOAT, 0, vertices);
                glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                    pixelsDrawn_ += std::fabs((vertices[2] - vertices[0]) * (vertices[5] - vertices[1]) -
                                          (vertices[3] - vertices[1]) * (vertices[4] - vertices[0])) *
                                (static_cast<double>(pixelWidth) / area.size.width) * (pixelHeight / area.size.height);
                if (fades) glDisableClientState(GL_COLOR_ARRAY);
            }
        }
        if (replaces) glEnable(GL_BLEND);
        if (solid) glEnable(GL_TEXTURE_2D);
        ++drawn;
        ++viewsDrawn_;
    }
    readyFadedDraw(placed);
    placed.clear();
    const bool anyPlaced =
        solidShown || std::any_of(textures_.begin(), textures_.end(), [](const auto& e) { return e.second.used; });
    for (auto it = textures_.begin(); it != textures_.end();) {
        Texture& t = it->second;
        if (t.used) {
            t.unplacedFrames = 0;
            ++it;
            continue;
        }
        // A layer that lives on off the screen would otherwise render again
        // when it comes back; one that went takes its texture with it, and
        // with no contents on the screen at all (the views closed) all go.
        if (anyPlaced && t.onlyCopy && ++t.unplacedFrames <= kKeptUnplacedFrames && !t.layer.expired()) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &t.name);
        it = textures_.erase(it);
    }
    return drawn;
}

// The first quad drawn with colours of its own at its corners (a fade)
// makes the GL build a program for that state: tens of milliseconds on a
// software rasteriser, paid on the frame where, say, the dashboard ticker's
// first message comes in, while the player watches. So once a view that
// fades its subviews is on the screen (it comes with a screen whose first
// frame pays for building it anyway) a quad of no area is drawn in that
// state, and the program is there when the fading contents come. Runs in
// the state the views were drawn in.
void UIViewCompositor::readyFadedDraw(const std::vector<Placed>& placed) {
    if (fadedDrawReady_) return;
    const bool fadeShown = std::any_of(placed.begin(), placed.end(), [](const Placed& p) {
        CALayer* layer = p.view->layer();
        const auto* fading = dynamic_cast<const UIFadingClipView*>(p.view.get());
        const bool fadesEdges = p.view->rightEdgeFade() > 0 || (fading && fading->leftEdgeFade() > 0);
        return p.fade.any() || (fadesEdges && layer && layer->masksToBounds());
    });
    if (!fadeShown) return;
    fadedDrawReady_ = true;
    // Sampled as the layers' textures are: a power of two on a side, filtered, clamped.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t clear[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLfloat none[8] = {};
    const GLfloat colors[16] = {};
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colors);
    glVertexPointer(2, GL_FLOAT, 0, none);
    glTexCoordPointer(2, GL_FLOAT, 0, none);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_COLOR_ARRAY);
    glDeleteTextures(1, &texture);
}

CGRect UIViewCompositor::clearMiddle(const uint8_t* rgba, int w, int h) {
    constexpr int kLeast = 128;  // a side, in pixels
    if (!rgba || w < kLeast || h < kLeast) return CGRectZero;
    auto clear = [&](int x, int y) {
        const uint8_t* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return (p[0] | p[1] | p[2] | p[3]) == 0;
    };
    const int cx = w / 2, cy = h / 2;
    if (!clear(cx, cy)) return CGRectZero;
    int x0 = cx, x1 = cx + 1, y0 = cy, y1 = cy + 1;
    while (x0 > 0 && clear(x0 - 1, cy)) --x0;
    while (x1 < w && clear(x1, cy)) ++x1;
    while (y0 > 0 && clear(cx, y0 - 1)) --y0;
    while (y1 < h && clear(cx, y1)) ++y1;
    const int64_t area = static_cast<int64_t>(x1 - x0) * (y1 - y0);
    if (area < kLeast * kLeast || area * 4 < static_cast<int64_t>(w) * h) return CGRectZero;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4;
        if (std::any_of(row, row + static_cast<size_t>(x1 - x0) * 4, [](uint8_t b) { return b != 0; }))
            return CGRectZero;
    }
    return CGRectMake(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                      static_cast<float>(y1 - y0));
}

size_t UIViewCompositor::textureBytes() const {
    size_t bytes = 0;
    for (const auto& [serial, t] : textures_) bytes += static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
    return bytes;
}

void UIViewCompositor::purge() {
    for (auto& [serial, texture] : textures_) glDeleteTextures(1, &texture.name);
    textures_.clear();
    // The next context builds its own programs.
    fadedDrawReady_ = false;
}
