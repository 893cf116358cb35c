#pragma once
// A short number drawn as a row of sprites cut from one strip of glyphs in
// the default sprite sheet, so a changing score costs no texture upload and
// draws in the sheet's one batch. Each character is one sprite whose texture
// rectangle selects its glyph; a sprite keeps the character it shows in its
// user data (0 for an empty cell) and is touched only when that changes.
// Sprite 0 is the rightmost character.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"
#include "ccTypes.h"

class CCSprite;

class GameEngineScoreLabel : public NSObject {
    NS_CLASS(GameEngineScoreLabel, NSObject)

    // Autoreleased. The glyphs lie side by side from the top-left corner of
    // the frame `frameName` (plus the offset), one cell w x h per character
    // code from `startChar` on.
    static GameEngineScoreLabel* scoreLabelWithBatchNodeSprite(const std::string& frameName, int w, int h,
                                                               char startChar, int decimalPoints, int z,
                                                               CGPoint charMapOffset = CGPointZero);
    bool initWithBatchNodeSprite(const std::string& frameName, int w, int h, char startChar, int decimalPoints, int z,
                                 CGPoint charMapOffset);
    ~GameEngineScoreLabel() override;

    // Seven '0' cells with '.' where the decimals start; adds seven sprites.
    void resetIniChars();
    // One more, empty character sprite in the default sheet.
    void addSprite();
    CGRect getRectForChar(char c) const;

    void setString(const std::string& text);
    void setInt(int value);
    // The number with `decimalPoints` decimals, leading zeros left blank; the
    // value is held to what seven cells show (0 to 9999999, or 999999 scaled
    // by the decimals).
    void setScore(float score);
    // Places the drawn characters by the alignment: 0 left (the text starts
    // at p), 1 centred on p, 2 right (the text ends at p).
    void setPosition(CGPoint p);
    void setColor(ccColor3B color);
    ccColor3B color() const { return color_; }
    void show();
    void hide();
    // Every sprite's visibility; `visible` itself is left as it is.
    void setVisible(bool visible);

    int alignment() const { return alignment_; }
    void setAlignment(int alignment) { alignment_ = alignment; }
    bool visible() const { return visible_; }
    CGPoint position() const { return position_; }
    CCArray* sprites() const { return sprites_.get(); }
    unsigned textLen() const { return textLen_; }

private:
    CCSprite* spriteAt(unsigned k) const;
    // Shows character c (0: nothing) on sprite k when it shows another.
    void showChar(unsigned k, char c);

    Ref<CCArray> sprites_;
    CGPoint leftTop_{0, 0};
    int digitWidth_ = 0, digitHeight_ = 0;
    CGPoint position_{0, 0};
    char startChar_ = '0';
    bool visible_ = true;
    int alignment_ = 2;
    unsigned textLen_ = 0;
    char16_t iniChars_[7] = {};
    int decimalPoints_ = 0;
    int zOrder_ = 0;
    bool colorSet_ = false;
    ccColor3B color_{255, 255, 255};
};
