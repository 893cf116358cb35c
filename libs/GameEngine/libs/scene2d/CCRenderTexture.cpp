/*
 * Captures drawing in a texture through a framebuffer object and reads it back as pixels.
 * initWithWidth makes the texture, the framebuffer and the flipped child sprite; begin() and end()
 * then bracket the drawing by swapping framebuffer, matrices and viewport. The two must be paired,
 * since begin() pushes matrices that end() pops and leaves oldFBO_ and turnedBack_ for it.
 * Clearing and readPixels are built on the same pair, and the image and file exports all draw
 * their bytes from readPixels.
 */
#include "CCRenderTexture.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "CCDirector.h"
#include "CCGrabber.h"
#include "CCSprite.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSData.h"
#include "Foundation/NSException.h"
#include "GL/GLES.h"
#include "Platforms/EAGLView.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIImage.h"
#include "ccContentScale.h"

NS_IMPLEMENT_CLASS(CCRenderTexture, CCNode)

CCRenderTexture* CCRenderTexture::renderTextureWithWidth(int width, int height) {
    return renderTextureWithWidth(width, height, kCCTexturePixelFormat_RGBA8888);
}

CCRenderTexture* CCRenderTexture::renderTextureWithWidth(int width, int height, CCTexturePixelFormat format) {
    return NSMakeAutoreleased<CCRenderTexture>(
        [&](CCRenderTexture* r) { return r->initWithWidth(width, height, format); });
}

bool CCRenderTexture::initWithWidth(int width, int height) {
    return initWithWidth(width, height, kCCTexturePixelFormat_RGBA8888);
}

bool CCRenderTexture::initWithWidth(int width, int height, CCTexturePixelFormat format) {
    if (!CCNode::init()) return false;
    NSAssert(format != kCCTexturePixelFormat_A8, "only RGB and RGBA formats are valid for a render texture");
    // Sizes arrive in points and are turned into whole pixels here, fractions dropped: at a scale
    // of 2, 100 x 50 points become w = 200 and h = 100.
    const float scale = effectiveContentScaleFactor();
    const int w = static_cast<int>(width * scale);
    const int h = static_cast<int>(height * scale);
    if (!ccFramebufferObjectsAvailable())
        NSException::raise("Render Texture", "Could not attach texture to framebuffer");
    oldFBO_ = ccCurrentFramebuffer();

    // The texture's storage is rounded up to powers of two, while w and h stay its content size:
    // 200 x 100 is held in 256 x 128, and the rest is padding.
    const unsigned powW = nextPowerOfTwo(static_cast<unsigned>(w));
    const unsigned powH = nextPowerOfTwo(static_cast<unsigned>(h));
    // Four bytes per pixel is what RGBA8888 takes. The zero fill gives the texture defined
    // contents before the first drawing.
    void* data = std::calloc(size_t(powW) * powH, 4);
    if (!data) return false;
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(NSMake<CCTexture2D>(
        [&](CCTexture2D* t) { return t->initWithData(data, format, powW, powH, CGSizeMake(w, h)); }));
    std::free(data);
    if (!texture) return false;
    pixelFormat_ = format;

    glGenFramebuffersOES(1, &fbo_);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture->name(), 0);
    const GLenum status = glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
    // The earlier framebuffer is bound again before the status is tested, so that the exception
    // below does not leave later drawing aimed at the new one.
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        NSException::raise("Render Texture", "Could not attach texture to framebuffer");

    texture->setAliasTexParameters();
    // Only a plain pointer is kept. The local Ref lets go when this method returns, and from then
    // on the sprite made next keeps the texture alive.
    texture_ = texture.get();
    sprite_ = CCSprite::spriteWithTexture(texture_);
    sprite_->setScaleY(-1);  // framebuffer rows run bottom-up
    addChild(sprite_);
    // GL_ONE adds the texture's colours unscaled, which fits colours already multiplied by their
    // alpha; the export methods label the pixels as premultiplied too.
    sprite_->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    return true;
}

CCRenderTexture::~CCRenderTexture() {
    // fbo_ is still 0 when init stopped before making the framebuffer, and then there is nothing
    // to delete.
    if (fbo_ && glDeleteFramebuffersOES) glDeleteFramebuffersOES(1, &fbo_);
}

namespace {
// Whether the director's projection carries the quarter turn of a view that
// draws straight into the landscape window.
bool projectionTurned() {
    EAGLView* view = CCDirector::sharedDirector()->openGLView();
    return view && view->drawsIntoWindow();
}
}  // namespace

void CCRenderTexture::begin() {
    // The texture is filled upright: the window's quarter turn is taken out
    // of the projection until end().
    turnedBack_ = projectionTurned();
    // The extra matrix is loaded first and the projection multiplied onto it, so it acts after the
    // projection: it sends (x, y) to (y, -x), for example (1, 0) to (0, -1). The mode goes back to
    // modelview because the push below and the pop in end() work on that stack.
    if (turnedBack_) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        const GLfloat unturn[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glLoadMatrixf(unturn);
        glMultMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
    }
    glPushMatrix();
    const CGSize texSize = texture_->contentSizeInPixels();
    const CGSize size = CCDirector::sharedDirector()->displaySizeInPixels();
    // The scaling makes up for the smaller viewport. With a display 480 wide and a texture 240
    // wide the ratio is 2, glOrthof spans -0.5 to 0.5 and so doubles x, and the viewport half as
    // wide halves it again.
    const float widthRatio = size.width / texSize.width;
    const float heightRatio = size.height / texSize.height;
    glOrthof(-1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio, -1, 1);
    glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));
    // Replaces the value left by init or an earlier begin(). It has to be read before the next
    // line binds fbo_, or end() would return to the texture itself.
    oldFBO_ = ccCurrentFramebuffer();
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fbo_);
    // The drawing code expects the engine's state also outside the director's frame.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glClearColor(r, g, b, a);
    // glClear ignores the viewport, so the padding beyond the content size is cleared as well.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
}

void CCRenderTexture::end() {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(oldFBO_));
    // Popped while modelview is still the current mode; the projection's turn comes after it, the
    // reverse of the order in begin().
    glPopMatrix();
    const CGSize size = CCDirector::sharedDirector()->displaySizeInPixels();
    // Width and height change places for a turned window: a display of 320 x 480 gets a viewport
    // of 480 x 320.
    if (turnedBack_) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        // The landscape window's viewport.
        glViewport(0, 0, static_cast<GLsizei>(size.height), static_cast<GLsizei>(size.width));
        turnedBack_ = false;
    } else {
        glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    }
}

// Call this outside an open begin()/end() pair of the same object: the inner begin() would
// overwrite oldFBO_ with this object's own framebuffer. The same holds for readPixels and the
// exports.
void CCRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

// Reads into one buffer and copies the rows in reverse into the other: with a height of 100, GL
// row 0 becomes output row 99. Only the content size is read, not the padding.
bool CCRenderTexture::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    NSAssert(pixelFormat_ == kCCTexturePixelFormat_RGBA8888, "only RGBA8888 can be saved as image");
    const CGSize s = texture_->contentSizeInPixels();
    width = static_cast<int>(s.width);
    height = static_cast<int>(s.height);
    const size_t rowLength = size_t(width) * 4;
    std::vector<uint8_t> read;
    try {
        read.resize(rowLength * height);
        rgba.resize(rowLength * height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    begin();
    // Rows are packed without gaps, as rowLength assumes: a width of 200 gives 800 bytes per row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    end();
    // GL rows run bottom-up.
    for (int i = 0; i < height; ++i)
        std::copy_n(&read[size_t(i) * rowLength], rowLength, &rgba[size_t(height - 1 - i) * rowLength]);
    return true;
}

NSData* CCRenderTexture::getUIImageAsDataFromBuffer(CCRenderTextureImageFormat format) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!readPixels(rgba, width, height)) return nullptr;
    // Raw data leaves before an image is built, so it carries no width or height; the caller has
    // to know them.
    if (format == kCCImageFormatRawData) return NSData::dataWithBytes(rgba.data(), rgba.size());
    Ref<CGImage> image = Ref<CGImage>::adopt(CGImageCreateWithRGBA(size_t(width), size_t(height), rgba.data(),
                                                                   kCGImageAlphaPremultipliedLast,
                                                                   CGColorSpace::deviceRGB()));
    UIImage* ui = UIImage::imageWithCGImage(image.get());
    if (!ui) return nullptr;
    return format == kCCImageFormatPNG ? UIImagePNGRepresentation(ui) : UIImageJPEGRepresentation(ui, 1.0f);
}

UIImage* CCRenderTexture::getUIImageFromBuffer() {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!readPixels(rgba, width, height)) return nullptr;
    Ref<CGImage> image = Ref<CGImage>::adopt(CGImageCreateWithRGBA(size_t(width), size_t(height), rgba.data(),
                                                                   kCGImageAlphaPremultipliedLast,
                                                                   CGColorSpace::deviceRGB()));
    return UIImage::imageWithCGImage(image.get());
}

bool CCRenderTexture::saveBuffer(const std::string& name) { return saveBuffer(name, kCCImageFormatJPG); }

bool CCRenderTexture::saveBuffer(const std::string& name, CCRenderTextureImageFormat format) {
    const std::string path = CCFileUtils::fullPathFromRelativePath(name);
    NSData* data = getUIImageAsDataFromBuffer(format);
    // No data means false without touching the file. The second argument asks NSData for an atomic
    // write.
    return data && data->writeToFile(path, true);
}
