#pragma once
// Draws the view layer over the game: after the scene is drawn and before the
// frame is presented, every view on the screen painted above the game's GL
// view (its later siblings, their subviews, the GL view's own subviews and
// the windows above, such as alerts) is drawn as a textured quad in tree
// order with its alpha times its ancestors'. A view's layer is rendered again
// (UIView::displayLayerIfNeeded) only when the view was marked, and its
// texture is refilled only when the layer's contents changed. A layer of
// one colour (a view that only fills its bounds) is drawn as a quad of that
// colour, with no texture.
//
// Each frame first steps the animation clock, then draws the layers'
// presentation values (what animations show), transitions' subtrees where
// the transition has them, each layer cut by the bounds of every ancestor
// that clips (views turn only by quarter and half turns, so each clip is a
// screen-aligned rectangle and the quads are cut to it). A view wholly
// covered by a view above it whose contents are all opaque is neither
// rendered nor drawn,
// and of a view partly covered only the rest is drawn; nor is the clear
// middle of a layer (clearMiddle) drawn. A view
// of no size, or placed by a transform that is flat or not finite, is drawn
// as nothing; a layer larger than the GL's texture limit is rendered at a
// smaller scale that fits and drawn stretched over its bounds.
//
// Drawing goes into the framebuffer bound in the calling thread's current
// context, whose GL state is left as it was found. Textures belong to the
// shared object space of the contexts; a layer no longer on the screen has
// its texture deleted at the next composite.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/Ref.h"
#include "GL/GLES.h"

class UIView;

class UIViewCompositor {
public:
    static UIViewCompositor& shared();

    // Composites over the frame of `glView`, whose bounds fill a surface of
    // pixelWidth x pixelHeight (nullptr: the screen's bounds fill it).
    // `adjustProjection`, when given, runs after the viewport and projection
    // are set, to turn them as the frame is turned (a view drawing straight
    // into a landscape window). Answers the number of views drawn; with none
    // on the screen and no texture left to delete no GL call is made.
    int compositeOver(UIView* glView, int pixelWidth, int pixelHeight,
                      const std::function<void()>& adjustProjection = {});
    // Lays out this frame's views before the scene under them is drawn
    // (stepping the clock as compositeOver would) and answers the rectangle
    // of `glView`'s bounds (nullptr: the screen's), in its points, outside
    // which views with opaque contents cover the frame: the scene need not
    // be drawn there (empty: nowhere; the bounds: everywhere). The next
    // compositeOver over the same view draws what was laid out here.
    // `turnsProjection`: the composite will be given an adjustProjection.
    CGRect prepareFrame(UIView* glView, bool turnsProjection = false);

    // Composites drawn since the process started, and the seconds on the
    // animation clock the last one took from its frame's step to the end of
    // its drawing: what a frame that renders new screens spends before they
    // show, which an animation begun before it should not have run through.
    uint64_t composites() const { return composites_; }
    double lastCompositeSeconds() const { return lastCompositeSeconds_; }

    // Layers rendered and textures filled since the process started.
    uint64_t layersRendered() const { return layersRendered_; }
    uint64_t texturesFilled() const { return texturesFilled_; }
    // Textures held now (views on the screen, and some that left it lately).
    size_t textureCount() const { return textures_.size(); }
    // The GL memory they take, 4 bytes a texel.
    size_t textureBytes() const;
    // A view off the screen for this many frames (2 s at 60 Hz) renders again
    // when it comes back: one switched back to sooner (a tab, a row scrolled
    // off and back) is only drawn. None is kept while no view shows.
    static constexpr int kKeptUnplacedFrames = 120;
    // Whether what opaque views above hide, and layers' clear middles, are
    // left undrawn (the default).
    // Off, every view is drawn whole: a test sets the picture beside the
    // one drawn with it on, which must be the same pixel for pixel.
    void setSkipsHidden(bool skips) { skipsHidden_ = skips; }
    // Views drawn since the process started, and the pixels their quads cover.
    uint64_t viewsDrawn() const { return viewsDrawn_; }
    uint64_t pixelsDrawn() const { return static_cast<uint64_t>(pixelsDrawn_ + 0.5); }
    // Whether the GL's program for contents fading at a clipping view's edge
    // has been made: on the first composite that shows a view fading its
    // subviews, before any contents fade, so that the first fading frame
    // does not pay for it.
    bool fadedDrawReady() const { return fadedDrawReady_; }
    // Deletes every texture (needs a current context of the shared space);
    // the faded draw is made ready again in the next context.
    void purge();

    // A rectangle through the middle of premultiplied RGBA pixels (w x h,
    // top row first) where every pixel is fully clear, in pixels: a frame
    // drawn round a hole need not be drawn over what shows through it.
    // Found from the clear row and column through the middle pixel, and
    // kept only when clear throughout and a large part of the pixels (quads
    // round it cost draws); else empty.
    static CGRect clearMiddle(const uint8_t* rgba, int w, int h);

private:
    // A view to draw, where and how transparent.
    // A clipping ancestor's fades towards its right and left edges, in
    // screen points: along the unit direction `axis` (the ancestor's +x on
    // the screen) the contents fade from `end - width` to nothing at `end`,
    // and from nothing at `start` to whole at `start + startWidth` (a width
    // of 0: no fade at that edge).
    struct Fade {
        CGPoint axis = CGPointZero;
        float end = 0, width = 0;
        float start = 0, startWidth = 0;
        bool any() const { return width > 0 || startWidth > 0; }
    };
    struct Placed {
        Ref<UIView> view;
        CGAffineTransform toScreen;
        float alpha;
        CGRect bounds;  // presentation bounds
        bool clipped;   // by `clip`, in screen points
        CGRect clip;
        bool covered;   // by an opaque view above
        Fade fade;
        // Left to show by opaque views above, in screen points: `pieceCount`
        // rectangles of `pieces_` from `firstPiece`; -1: all of it.
        int firstPiece = 0, pieceCount = -1;
    };
    int drawViews(UIView* glView, int pixelWidth, int pixelHeight, const std::function<void()>& adjustProjection);
    static void collect(UIView* view, CGAffineTransform parentToScreen, float parentAlpha, bool clipped,
                        CGRect clip, UIView* glView, std::vector<Placed>& out, Fade fade);
    void layOut(UIView* glView);
    void markCovered(std::vector<Placed>& placed, bool clipsToVisible, CGRect visible);
    static CGRect visibleArea(UIView* glView);
    void readyFadedDraw(const std::vector<Placed>& placed);

    static bool exactTexels(const GLfloat* vertices, const GLfloat* texCoords, int textureWidth, int textureHeight, CGRect area,
                            float pixelsPerPointX, float pixelsPerPointY);
    struct Texture {
        GLuint name = 0;
        int width = 0, height = 0;  // allocated (powers of two unless the GL takes any size)
        uint64_t version = 0;
        bool used = false;
        bool nearest = false;  // sampled texel for pixel (its filter now)
        CGRect clear = CGRectZero;  // the contents' clear middle, in texels
        // The layer let go of its pixels once they were here: the texture is
        // their only copy, kept a while after the layer leaves the screen.
        bool onlyCopy = false;
        int unplacedFrames = 0;
        std::weak_ptr<const void> layer;  // the layer's lifetime
    };

    std::unordered_map<uint64_t, Texture> textures_;  // by layer serial
    std::vector<Placed> placed_;                       // this frame's views, reused
    std::vector<CGRect> covers_;                       // this frame's opaque areas, reused
    std::vector<CGRect> pieces_, cut_, next_;          // what shows of the views, reused
    std::vector<CGRect> localRects_;                   // a view's quads in its own points, reused
    bool skipsHidden_ = true;
    CGRect sceneShows_ = CGRectZero;    // round what the last marking's covers leave, in screen points
    UIView* preparedFor_ = nullptr;     // laid out and marked ahead of the composite (not retained)
    bool prepared_ = false;
    uint64_t composites_ = 0;
    double lastCompositeSeconds_ = 0;
    uint64_t layersRendered_ = 0;
    uint64_t texturesFilled_ = 0;
    uint64_t viewsDrawn_ = 0;
    double pixelsDrawn_ = 0;
    int maxTextureSize_ = 0;
    bool anySize_ = false;  // the GL samples textures of any size (clamped, unmipmapped)
    bool fadedDrawReady_ = false;
};
