#pragma once
// An off-screen drawing target: a node owning a texture attached to a
// framebuffer object. What is drawn between begin() and end() lands in the
// texture; a child sprite shows it in the scene. The contents can be read
// back as an image, as PNG, JPEG or raw RGBA bytes, and saved to a file.
// begin() and end() restore whatever framebuffer was bound before.
#include <GLES/gl.h>

#include <string>
#include <vector>

#include "CCNode.h"
#include "CCTexture2D.h"

class CCSprite;
class NSData;
class UIImage;

using CCRenderTextureImageFormat = int;
constexpr CCRenderTextureImageFormat kCCImageFormatJPG = 0;
constexpr CCRenderTextureImageFormat kCCImageFormatPNG = 1;
constexpr CCRenderTextureImageFormat kCCImageFormatRawData = 2;

class CCRenderTexture : public CCNode {
    NS_CLASS(CCRenderTexture, CCNode)

    static CCRenderTexture* renderTextureWithWidth(int width, int height);
    static CCRenderTexture* renderTextureWithWidth(int width, int height, CCTexturePixelFormat format);
    // RGBA8888.
    bool initWithWidth(int width, int height);
    // Width and height in points. Asserts "only RGB and RGBA formats are valid
    // for a render texture" for A8; raises "Render Texture" / "Could not attach
    // texture to framebuffer" when the framebuffer cannot be made.
    bool initWithWidth(int width, int height, CCTexturePixelFormat format);
    ~CCRenderTexture() override;

    // Redirects drawing into the texture (with a projection that maps the
    // display onto it) until end().
    void begin();
    // begin(), then clears to the colour; the GL clear colour is kept.
    void beginWithClear(float r, float g, float b, float a);
    // Back to the framebuffer bound at begin(), the matrix and the display's viewport.
    void end();
    void clear(float r, float g, float b, float a);

    // JPEG.
    bool saveBuffer(const std::string& name);
    // Format 1 PNG, 2 raw RGBA bytes, anything else JPEG; top row first.
    bool saveBuffer(const std::string& name, CCRenderTextureImageFormat format);
    // Autoreleased data, or nil. Asserts "only RGBA8888 can be saved as image".
    NSData* getUIImageAsDataFromBuffer(CCRenderTextureImageFormat format);
    // Autoreleased image, top row first, or nil. Same assertion.
    UIImage* getUIImageFromBuffer();

    CCSprite* sprite() const { return sprite_; }
    void setSprite(CCSprite* sprite) { sprite_ = sprite; }
    CCTexture2D* texture() const { return texture_; }
    GLuint fbo() const { return fbo_; }

private:
    // The texture's pixels, top row first (empty when there is no memory).
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    GLuint fbo_ = 0;
    GLint oldFBO_ = 0;
    CCTexture2D* texture_ = nullptr;  // owned by the sprite
    CCSprite* sprite_ = nullptr;      // a child
    CCTexturePixelFormat pixelFormat_ = kCCTexturePixelFormat_RGBA8888;
    bool turnedBack_ = false;  // begin() took the window's quarter turn out
};
