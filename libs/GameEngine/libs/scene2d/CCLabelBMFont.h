#pragma once
// A text label drawn with a bitmap font: a sprite batch node on the font's
// page image keeping one glyph sprite per character index (tag = index),
// placed line by line from the ".fnt" metrics and kerning. Glyph sprites are
// made on first use and reused by later strings; those a shorter string does
// not need stay hidden.
//
// The string is read in UTF-16 code units. A unit of 2048 or more (which no
// font defines) gets no sprite and no advance, so any text shows without
// stopping the program.
#include <cstdint>
#include <string>

#include "CCBMFontConfiguration.h"
#include "CCProtocols.h"
#include "CCSpriteBatchNode.h"
#include "Foundation/Ref.h"

class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
    NS_CLASS(CCLabelBMFont, CCSpriteBatchNode)

    // Autoreleased, or nullptr.
    static CCLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile);
    static CCLabelBMFont* bitmapFontAtlasWithString(const std::string& string, const std::string& fntFile);
    // The shared configuration of the file (asserts "Error creating config for
    // BitmapFontAtlas" when it cannot be read) and a batch node on its page
    // image; false when the page cannot be loaded. Anchor point (0.5, 0.5).
    bool initWithString(const std::string& string, const std::string& fntFile);

    // Empties the shared configuration cache (labels keep theirs).
    static void purgeCachedData();

    // --- CCLabelProtocol ---
    // Hides every glyph sprite, then lays the new string out.
    void setString(const std::string& string) override;
    void setCString(const char* string) { setString(string ? string : ""); }
    std::string string() const override { return string_; }

    // --- CCRGBAProtocol (each value is passed to every glyph sprite) ---
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setOpacityModifyRGB(bool modify) override;

    // A new anchor point lays the glyphs out again; the same one does nothing.
    void setAnchorPoint(CGPoint point) override;

    // The amount in pixels of the pair, 0 when the font has none.
    int kerningAmountForFirst(uint32_t first, uint32_t second) const;
    // Places a glyph sprite for each character and sets the content size to
    // the widest line and the lines' height (pixels).
    void createFontChars();

    CCBMFontConfiguration* configuration() const { return configuration_.get(); }

private:
    std::string string_;
    Ref<CCBMFontConfiguration> configuration_;
    GLubyte opacity_ = 255;
    ccColor3B color_ = ccWHITE;
    bool opacityModifyRGB_ = false;
};
