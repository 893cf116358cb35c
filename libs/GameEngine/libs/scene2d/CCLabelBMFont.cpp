/*
 * Lays text out as glyph sprites inside a batch node, using metrics from a shared font
 * configuration. initWithString loads the configuration and page image, sets the colour state,
 * then calls setString, which hides the old glyphs and runs createFontChars. That method does the
 * placing, reusing a sprite when one already carries the character's index as its tag. Colour and
 * opacity are kept on the label as well as pushed to the sprites, so glyphs made later match.
 * Children are cast to CCSprite unchecked, so nothing else should be added.
 */
#include "CCLabelBMFont.h"

#include <algorithm>

#include "CCSprite.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringUtilities.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCLabelBMFont, CCSpriteBatchNode,
    cls.method("setString:", &CCLabelBMFont::setString);
)

CCLabelBMFont* CCLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile) {
    return NSMakeAutoreleased<CCLabelBMFont>([&](CCLabelBMFont* l) { return l->initWithString(string, fntFile); });
}

CCLabelBMFont* CCLabelBMFont::bitmapFontAtlasWithString(const std::string& string, const std::string& fntFile) {
    return labelWithString(string, fntFile);
}

bool CCLabelBMFont::initWithString(const std::string& string, const std::string& fntFile) {
    configuration_ = loadFontConfiguration(fntFile);
    NSAssert(configuration_ != nullptr, "Error creating config for BitmapFontAtlas");
    // A font without a page line has no image to draw from.
    if (configuration_->atlasName().empty()) return false;

    if (!initWithFile(configuration_->atlasName(), static_cast<unsigned>(NSStr::length16(string)))) return false;
    if (!texture()) return false;

    opacity_ = 255;
    color_ = ccWHITE;
    contentSize_ = CGSizeZero;
    opacityModifyRGB_ = texture()->hasPremultipliedAlpha();
    // Written to the field directly, since setAnchorPoint would run a layout of its own; the
    // setString below does the first one, and it reads the colour and opacity set above.
    anchorPoint_ = ccp(0.5f, 0.5f);
    setString(string);
    return true;
}

void CCLabelBMFont::purgeCachedData() { purgeFontConfigurations(); }

int CCLabelBMFont::kerningAmountForFirst(uint32_t first, uint32_t second) const {
    return configuration_ ? configuration_->kerningAmount(first, second) : 0;
}

// --- layout -------------------------------------------------------------------------------------

void CCLabelBMFont::createFontChars() {
    const std::u16string text = NSStr::toUTF16(string_);
    const size_t n = text.size();
    // The count below uses text.end() - 1, which needs at least one unit. Returning here leaves
    // the content size as it was.
    if (n == 0) return;

    // Wide integers: font metrics are 32-bit values from a file, and a long
    // string must not overflow the pen position.
    const int64_t lineHeight = configuration_->commonHeight();
    // A newline in the last position adds no line: "a\nb" is two lines, "ab\n" is one. The pen
    // starts on the top line and moves down, so with a line height of 20, two lines start at y 20
    // and 0.
    const int64_t lines = 1 + std::count(text.begin(), text.end() - 1, u'\n');
    int64_t nextX = 0;
    int64_t nextY = (lines - 1) * lineHeight;
    int64_t longestLine = 0;
    const int64_t totalHeight = lines * lineHeight;
    // Lies above any code a font defines, so the first glyph has no real left neighbour to kern
    // against.
    uint32_t previous = 0xFFFF;

    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = text[i];
        // No font defines such a code: no glyph, no advance.
        if (c >= kCCBMFontMaxChars) continue;
        if (c == u'\n') {
            nextY -= lineHeight;
            nextX = 0;
            continue;
        }

        const int64_t kerning = kerningAmountForFirst(previous, c);
        const BMFontDef& def = configuration_->fontDef(c);
        // The index counts newlines and skipped units too, so "a\nb" uses tags 0 and 2.
        const int tag = static_cast<int>(i);

        auto* glyph = static_cast<CCSprite*>(getChildByTag(tag));
        if (glyph) {
            glyph->setTextureRectInPixels(def.rect, false, def.rect.size);
            glyph->setVisible(true);
            // A reused sprite may still carry an earlier fade, and the label's opacity is applied
            // below only when it is not 255.
            glyph->setOpacity(255);
        } else {
            glyph = NSMakeAutoreleased<CCSprite>(
                [&](CCSprite* s) { return s->initWithBatchNodeRectInPixels(this, def.rect); });
            if (!glyph) continue;
            addChild(glyph, 0, tag);
        }

        // The font's offset runs down from the top of the line while y runs up. With line height
        // 20, offset 4, glyph height 10 and the pen at y 0, the centre lands at 20 - 4 - 5 = 11.
        const int64_t yOffset = lineHeight - def.yOffset;
        glyph->setPositionInPixels(ccp(static_cast<float>(nextX + def.xOffset) + def.rect.size.width * 0.5f +
                                           static_cast<float>(kerning),
                                       static_cast<float>(nextY + yOffset) - def.rect.size.height * 0.5f));

        glyph->setOpacityModifyRGB(opacityModifyRGB_);
        glyph->setColor(color_);
        if (opacity_ != 255) glyph->setOpacity(opacity_);

        // Kerning moves the pen as well as this glyph, so the rest of the line shifts too: pen 30,
        // advance 9 and kerning -1 give 38.
        nextX += def.xAdvance + kerning;
        previous = c;
        longestLine = std::max(longestLine, nextX);
    }

    setContentSizeInPixels(CGSizeMake(static_cast<float>(longestLine), static_cast<float>(totalHeight)));
}

void CCLabelBMFont::setString(const std::string& string) {
    string_ = string;
    // createFontChars shows only the glyphs it places, so after "hello" becomes "hi" the sprites
    // tagged 2 to 4 stay hidden.
    if (CCArray* kids = children()) {
        for (NSObject* child : *kids) static_cast<CCNode*>(child)->setVisible(false);
    }
    createFontChars();
}

// --- colour -------------------------------------------------------------------------------------

void CCLabelBMFont::setColor(ccColor3B color) {
    color_ = color;
    if (CCArray* kids = children()) {
        for (NSObject* child : *kids) static_cast<CCSprite*>(child)->setColor(color_);
    }
}

void CCLabelBMFont::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    if (CCArray* kids = children()) {
        for (NSObject* child : *kids) static_cast<CCSprite*>(child)->setOpacity(opacity_);
    }
}

void CCLabelBMFont::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    if (CCArray* kids = children()) {
        for (NSObject* child : *kids) static_cast<CCSprite*>(child)->setOpacityModifyRGB(opacityModifyRGB_);
    }
}

void CCLabelBMFont::setAnchorPoint(CGPoint point) {
    if (point == anchorPoint_) return;
    CCSpriteBatchNode::setAnchorPoint(point);
    createFontChars();
}
