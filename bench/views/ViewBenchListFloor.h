#pragma once
// The floor the list benchmarks set the compositor against: raw OpenGL ES
// drawing the quads a screen shows (the same layers' contents at the same
// screen rectangles, cut to the same clips, with the same alpha and
// blending, the same texture fills where a layer's contents changed), taken
// beforehand from the same screen scrolled the same way; and the reporter
// that keeps each run's CPU per frame for the printed ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "ViewBenchGameFrame.h"

namespace viewbench {

// One layer's contents as the floor keeps them: its texture and, for a
// frame that fills it, the bytes.
struct Contents {
    GLuint texture = 0;
    int width = 0, height = 0;          // the contents
    int texWidth = 0, texHeight = 0;    // allocated
    std::vector<uint8_t> bytes;
};

struct Quad {
    int contents;  // index into the floor's contents
    float alpha;
    bool replaces;
    GLfloat vertices[8], texCoords[8];
};

struct Frame {
    std::vector<int> fills;  // contents refilled before drawing
    std::vector<Quad> quads;
};

// What the screen shows in each frame, as quads in tree order: every shown
// view with contents, at its place on the screen, cut to its clipping
// ancestors, skipped when an opaque view above covers it wholly.
class Floor {
public:
    // `screen` has its window and scrollTo(frame), the scroll of each frame.
    template <class Screen>
    void take(Screen& screen, int frames) {
        std::unordered_map<uint64_t, std::pair<uint64_t, int>> current;  // layer serial -> (version, contents)
        // Frame 0 is on the screen before the run; the run draws frames 1 to `frames`.
        frames_.resize(static_cast<size_t>(frames) + 1);
        for (int f = 0; f <= frames; ++f) {
            screen.scrollTo(f);
            std::vector<Placed> placed;
            collect(screen.window.get(), 1, false, CGRectZero, false, placed);
            Frame& frame = frames_[static_cast<size_t>(f)];
            for (size_t i = 0; i < placed.size(); ++i) {
                const Placed& p = placed[i];
                if (coveredLater(placed, i)) continue;
                CALayer* l = p.view->layer();
                auto it = current.find(l->serial());
                int index;
                if (it == current.end() || it->second.first != l->contentsVersion()) {
                    index = static_cast<int>(contents_.size());
                    Contents c;
                    c.width = l->contentsWidth();
                    c.height = l->contentsHeight();
                    c.texWidth = powerOfTwo(c.width);
                    c.texHeight = powerOfTwo(c.height);
                    c.bytes = l->contents();
                    contents_.push_back(std::move(c));
                    current[l->serial()] = {l->contentsVersion(), index};
                    // The first frame's textures are there before the run, as the compositor's are.
                    if (f > 0) frame.fills.push_back(index);
                } else {
                    index = it->second.second;
                }
                // Opaque contents drawn whole replace what lies under them, unblended.
                Quad q{index, p.alpha, p.alpha >= 1 && !p.faded && l->contentsAreOpaque(), {}, {}};
                if (cut(p, contents_[static_cast<size_t>(index)], q)) frame.quads.push_back(q);
            }
        }
        for (Contents& c : contents_) {
            glGenTextures(1, &c.texture);
            glBindTexture(GL_TEXTURE_2D, c.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.texWidth, c.texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, c.bytes.data());
        }
    }
    ~Floor() {
        for (const Contents& c : contents_) glDeleteTextures(1, &c.texture);
    }

    // Texture fills in a pass over the frames.
    size_t fillsPerPass() const {
        size_t n = 0;
        for (const Frame& f : frames_) n += f.fills.size();
        return n;
    }

    // One frame: its fills, then its quads.
    size_t draw(int f) {
        const Frame& frame = frames_[static_cast<size_t>(f) % frames_.size()];
        for (int i : frame.fills) {
            const Contents& c = contents_[static_cast<size_t>(i)];
            glBindTexture(GL_TEXTURE_2D, c.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, c.bytes.data());
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        for (const Quad& q : frame.quads) {
            if (q.replaces) glDisable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, contents_[static_cast<size_t>(q.contents)].texture);
            glColor4f(q.alpha, q.alpha, q.alpha, q.alpha);
            glVertexPointer(2, GL_FLOAT, 0, q.vertices);
            glTexCoordPointer(2, GL_FLOAT, 0, q.texCoords);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            if (q.replaces) glEnable(GL_BLEND);
        }
        return frame.quads.size();
    }

private:
    struct Placed {
        UIView* view;
        float alpha;
        CGPoint corner[3];  // the contents' top left, top right and bottom left on the screen
        CGRect screen;      // the contents on the screen
        CGRect area;        // the bounds on the screen, cut to the clip
        bool clipped;
        CGRect clip;
        bool faded;         // under a clipping view that fades its right edge
    };

    static void collect(UIView* v, float parentAlpha, bool clipped, CGRect clip, bool faded, std::vector<Placed>& out) {
        if (v->isHidden() || !(v->alpha() > 0)) return;
        const float alpha = parentAlpha * v->alpha();
        const CGRect b = v->bounds();
        v->displayLayerIfNeeded();
        CALayer* l = v->layer();
        CGRect area = v->convertRectToView(b, nullptr);
        if (clipped) area = CGRectIntersection(area, clip);
        if (b.size.width > 0 && b.size.height > 0 && l->contentsWidth() > 0) {
            // Where the contents go in the bounds, as the view's content mode places them.
            const float scale = l->contentsScale() > 0 ? l->contentsScale() : 1;
            CGSize size = CGSizeMake(static_cast<float>(l->contentsWidth()) / scale,
                                     static_cast<float>(l->contentsHeight()) / scale);
            if (size.width < b.size.width - 1 || size.height < b.size.height - 1) size = b.size;
            const CGRect r = UIView::contentRect(v->contentMode(), b, size);
            Placed p{v, alpha, {}, v->convertRectToView(r, nullptr), area, clipped, clip, faded};
            p.corner[0] = v->convertPointToView(CGPointMake(CGRectGetMinX(r), CGRectGetMinY(r)), nullptr);
            p.corner[1] = v->convertPointToView(CGPointMake(CGRectGetMaxX(r), CGRectGetMinY(r)), nullptr);
            p.corner[2] = v->convertPointToView(CGPointMake(CGRectGetMinX(r), CGRectGetMaxY(r)), nullptr);
            out.push_back(p);
        }
        if (v->clipsToBounds()) {
            const CGRect own = v->convertRectToView(b, nullptr);
            clip = clipped ? CGRectIntersection(clip, own) : own;
            clipped = true;
            faded = faded || v->rightEdgeFade() > 0;
            if (CGRectIsEmpty(clip)) return;
        }
        for (UIView* s : v->subviews()) collect(s, alpha, clipped, clip, faded, out);
    }

    static CGRect visible(const Placed& p) { return p.clipped ? CGRectIntersection(p.screen, p.clip) : p.screen; }

    // Under an opaque view drawn later whose contents fill its bounds.
    static bool coveredLater(const std::vector<Placed>& placed, size_t i) {
        const CGRect mine = placed[i].area;
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& o = placed[j];
            CALayer* l = o.view->layer();
            if (!o.view->isOpaque() || o.alpha < 1 || o.faded || !l->contentsAreOpaque() || CGRectIsEmpty(o.area)) continue;
            if (!CGRectContainsRect(o.screen, o.view->convertRectToView(o.view->bounds(), nullptr))) continue;
            if (CGRectContainsRect(o.area, mine)) return true;
        }
        return false;
    }

    // The quad of the view's bounds cut to its clip, with the texture
    // coordinates of the cut corners.
    static bool cut(const Placed& p, const Contents& c, Quad& q) {
        const CGRect r = visible(p);
        if (CGRectIsEmpty(r)) return false;
        const float s1 = static_cast<float>(c.width) / static_cast<float>(c.texWidth);
        const float t1 = static_cast<float>(c.height) / static_cast<float>(c.texHeight);
        // screen = o + u * du + v * dv, for u and v across the bounds from 0 to 1.
        const CGPoint o = p.corner[0];
        const float dux = p.corner[1].x - o.x, duy = p.corner[1].y - o.y;
        const float dvx = p.corner[2].x - o.x, dvy = p.corner[2].y - o.y;
        const float det = dux * dvy - duy * dvx;
        if (det == 0) return false;
        const CGPoint corners[4] = {{CGRectGetMinX(r), CGRectGetMinY(r)},
                                    {CGRectGetMaxX(r), CGRectGetMinY(r)},
                                    {CGRectGetMinX(r), CGRectGetMaxY(r)},
                                    {CGRectGetMaxX(r), CGRectGetMaxY(r)}};
        for (int k = 0; k < 4; ++k) {
            const float x = corners[k].x - o.x, y = corners[k].y - o.y;
            const float u = (x * dvy - y * dvx) / det, v = (dux * y - duy * x) / det;
            q.vertices[2 * k] = corners[k].x;
            q.vertices[2 * k + 1] = corners[k].y;
            q.texCoords[2 * k] = u * s1;
            q.texCoords[2 * k + 1] = v * t1;
        }
        return true;
    }

    std::vector<Contents> contents_;
    std::vector<Frame> frames_;
};

// Keeps the CPU per frame of every run, in microseconds, by name.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> cpuPerFrame;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                cpuPerFrame[r.run_name.function_name].push_back(r.cpu_accumulated_time /
                                                                static_cast<double>(r.iterations) * 1e6);
        ConsoleReporter::ReportRuns(runs);
    }
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace viewbench
