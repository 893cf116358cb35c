#include "UIKit/UIViewCompositor.h"

#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

namespace {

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
    Pointer vertex_, texCoord_;
};

}  // namespace

UIViewCompositor& UIViewCompositor::shared() {
    static UIViewCompositor* compositor = new UIViewCompositor();  // lives as long as the process
    return *compositor;
}

// Paint order: a view, then its subviews from the first. Everything painted
// before the GL view lies under its opaque frame and is dropped.
void UIViewCompositor::collect(UIView* view, CGAffineTransform parentToScreen, float parentAlpha, UIView* glView,
                               std::vector<Placed>& out) {
    if (view->isHidden()) return;
    const float alpha = parentAlpha * view->alpha();
    if (alpha <= 0) return;
    const CGAffineTransform toScreen = view->superview()
                                           ? CGAffineTransformConcat(view->transformToSuperview(), parentToScreen)
                                           : parentToScreen;
    if (view == glView) out.clear();
    else out.push_back({Ref<UIView>(view), toScreen, alpha});
    for (const Ref<UIView>& sub : view->subviewList()) collect(sub.get(), toScreen, alpha, glView, out);
}

int UIViewCompositor::compositeOver(UIView* glView, int pixelWidth, int pixelHeight,
                                    const std::function<void()>& adjustProjection) {
    // Called every frame: the list keeps its room, and holds no view between frames.
    std::vector<Placed>& placed = placed_;
    placed.clear();
    for (UIWindow* window : UIWindow::windowsOnScreen()) collect(window, CGAffineTransformIdentity, 1, glView, placed);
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

    for (auto& [serial, texture] : textures_) texture.used = false;
    int drawn = 0;
    for (const Placed& p : placed) {
        UIView* view = p.view.get();
        if (view->displayLayerIfNeeded()) ++layersRendered_;
        CALayer* layer = view->layer();
        if (!layer || layer->contentsWidth() <= 0) continue;
        Texture& t = textures_[layer->serial()];
        t.used = true;
        const int w = layer->contentsWidth(), h = layer->contentsHeight();
        if (!t.name) glGenTextures(1, &t.name);
        glBindTexture(GL_TEXTURE_2D, t.name);
        if (t.version != layer->contentsVersion() || t.width < w || t.height < h) {
            if (t.width < w || t.height < h) {
                t.width = powerOfTwo(w);
                t.height = powerOfTwo(h);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, layer->contents().data());
            t.version = layer->contentsVersion();
            ++texturesFilled_;
        }
        // The bounds' corners, through the view's placement, in the GL view's coordinates.
        const CGAffineTransform m = CGAffineTransformConcat(p.toScreen, screenToArea);
        const CGRect b = view->bounds();
        const CGPoint corners[4] = {
            CGPointApplyAffineTransform(CGPointMake(b.origin.x, b.origin.y), m),
            CGPointApplyAffineTransform(CGPointMake(b.origin.x + b.size.width, b.origin.y), m),
            CGPointApplyAffineTransform(CGPointMake(b.origin.x, b.origin.y + b.size.height), m),
            CGPointApplyAffineTransform(CGPointMake(b.origin.x + b.size.width, b.origin.y + b.size.height), m),
        };
        GLfloat vertices[8];
        for (int i = 0; i < 4; ++i) {
            vertices[2 * i] = corners[i].x;
            vertices[2 * i + 1] = corners[i].y;
        }
        // The layer's first row is the top of the view.
        const GLfloat s = static_cast<GLfloat>(w) / static_cast<GLfloat>(t.width);
        const GLfloat u = static_cast<GLfloat>(h) / static_cast<GLfloat>(t.height);
        const GLfloat texCoords[] = {0, 0, s, 0, 0, u, s, u};
        glColor4f(p.alpha, p.alpha, p.alpha, p.alpha);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++drawn;
    }
    placed.clear();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.name);
        it = textures_.erase(it);
    }
    return drawn;
}

void UIViewCompositor::purge() {
    for (auto& [serial, texture] : textures_) glDeleteTextures(1, &texture.name);
    textures_.clear();
}
