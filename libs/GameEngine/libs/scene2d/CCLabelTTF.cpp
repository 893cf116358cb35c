/*
 * Renders text into a texture and shows it as a sprite. Both factories end in the longer
 * initWithString, which converts sizes to pixels, stores the font settings and calls setString.
 * Each setString renders afresh from those stored settings, so they have to be in place first.
 */
#include "CCLabelTTF.h"

#include "CCTexture2D.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "ccContentScale.h"

NS_IMPLEMENT_CLASS(CCLabelTTF, CCSprite)

CCLabelTTF* CCLabelTTF::labelWithString(const std::string& string, CGSize dimensions, int alignment,
                                        const std::string& fontName, float fontSize) {
    return NSMakeAutoreleased<CCLabelTTF>(
        [&](CCLabelTTF* l) { return l->initWithString(string, dimensions, alignment, fontName, fontSize); });
}

CCLabelTTF* CCLabelTTF::labelWithString(const std::string& string, const std::string& fontName, float fontSize) {
    return NSMakeAutoreleased<CCLabelTTF>([&](CCLabelTTF* l) { return l->initWithString(string, fontName, fontSize); });
}

bool CCLabelTTF::init() {
    NSLog("CCLabelTTF: Init not supported. Use initWithString");
    return false;
}

bool CCLabelTTF::initWithString(const std::string& string, CGSize dimensions, int alignment,
                                const std::string& fontName, float fontSize) {
    // Names the base class because this class's own init refuses and returns false.
    if (!CCSprite::init()) return false;
    const float scale = effectiveContentScaleFactor();
    dimensions_ = CGSizeMake(dimensions.width * scale, dimensions.height * scale);
    alignment_ = alignment;
    fontName_ = fontName;
    // A 12-point font at scale 2 is stored as 24, and setString hands that pixel size to the
    // texture.
    fontSize_ = fontSize * scale;
    setString(string);
    return true;
}

bool CCLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
    return initWithString(string, CGSizeMake(0, 0), 0, fontName, fontSize);
}

void CCLabelTTF::setString(const std::string& string) {
    string_ = string;
    CCTexture2D* tex;
    // Only when both are zero is the texture sized to the text; a box of (100, 0) takes the other
    // branch, which also passes the alignment.
    if (dimensions_.width == 0 && dimensions_.height == 0) {
        tex = NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithString(string_, fontName_, fontSize_); });
    } else {
        tex = NSMake<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithString(string_, dimensions_, alignment_, fontName_, fontSize_);
        });
    }
    setTexture(tex);
    // Drops the reference NSMake gave; the sprite's own hold keeps the texture alive for the
    // contentSize call below. With no texture the rect stays empty.
    NSRelease(tex);
    CGRect rect = CGRectZero;
    if (tex) rect.size = tex->contentSize();
    setTextureRect(rect);
}

std::string CCLabelTTF::description() const {
    return NSFormat("<%@ = %08X | FontName = %@, FontSize = %.1f>", className(),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), fontName_, fontSize_);
}
