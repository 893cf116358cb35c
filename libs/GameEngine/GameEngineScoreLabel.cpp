/*
 * Draws text by giving each sprite the texture rectangle of one glyph. setString and setScore are
 * the two ways in, and both pass their characters to showChar, which skips cells that already show
 * the right one. The sprite row grows for longer strings and never shrinks; surplus cells are
 * blanked. Both record the drawn length in textLen_, which setPosition uses for the layout, so
 * call setPosition again after the length changes.
 */
#include "GameEngineScoreLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CCSprite.h"
#include "GameEngineBase.h"
#include "GameEngineSpriteSheet.h"

NS_IMPLEMENT_CLASS(GameEngineScoreLabel, NSObject)

namespace {
// The user data pointer holds the character code itself, not an address, so it must not be
// dereferenced or freed.
char charOf(const CCSprite* sprite) { return static_cast<char>(reinterpret_cast<uintptr_t>(sprite->userData())); }
}  // namespace

GameEngineScoreLabel* GameEngineScoreLabel::scoreLabelWithBatchNodeSprite(const std::string& frameName, int w, int h,
                                                                          char startChar, int decimalPoints, int z,
                                                                          CGPoint charMapOffset) {
    return NSMakeAutoreleased<GameEngineScoreLabel>([&](GameEngineScoreLabel* l) {
        return l->initWithBatchNodeSprite(frameName, w, h, startChar, decimalPoints, z, charMapOffset);
    });
}

bool GameEngineScoreLabel::initWithBatchNodeSprite(const std::string& frameName, int w, int h, char startChar,
                                                   int decimalPoints, int z, CGPoint charMapOffset) {
    sprites_ = CCArray::arrayWithCapacity(8);
    digitWidth_ = w;
    digitHeight_ = h;
    startChar_ = startChar;
    // Seven cells hold at most six digits beside the point.
    decimalPoints_ = std::clamp(decimalPoints, 0, 5);
    zOrder_ = z;
    visible_ = true;
    alignment_ = 2;
    textLen_ = 0;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    const CGRect frame = sheet ? sheet->getRectForFrame(frameName) : CGRectZero;
    leftTop_ = CGPointMake(frame.origin.x + charMapOffset.x, frame.origin.y + charMapOffset.y);
    resetIniChars();
    return true;
}

GameEngineScoreLabel::~GameEngineScoreLabel() = default;

void GameEngineScoreLabel::resetIniChars() {
    for (char16_t& c : iniChars_) c = u'0';
    // With 2 decimals the point lands at index 4, giving "0000.00".
    if (decimalPoints_ > 0) iniChars_[6 - decimalPoints_] = u'.';
    for (int i = 0; i < 7; ++i) addSprite();
}

void GameEngineScoreLabel::addSprite() {
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    // Starts with an empty rectangle and below the screen, so a new cell stays unseen until it is
    // given a character and a place.
    CCSprite* sprite = sheet ? sheet->spriteWithRect(CGRectZero, CGPointMake(0, -100), zOrder_) : nullptr;
    // Without a sheet the label keeps its cells as nothing: it draws nothing and never fails.
    if (!sprite) return;
    if (colorSet_) sprite->setColor(color_);
    sprites_->addObject(sprite);
}

CGRect GameEngineScoreLabel::getRectForChar(char c) const {
    // The strip must follow character code order. With startChar '.' and a width of 16, '0' is two
    // codes on and is cut 32 to the right of leftTop_.
    return CGRectMake(leftTop_.x + static_cast<float>(digitWidth_ * (c - startChar_)), leftTop_.y,
                      static_cast<float>(digitWidth_), static_cast<float>(digitHeight_));
}

CCSprite* GameEngineScoreLabel::spriteAt(unsigned k) const {
    return k < sprites_->count() ? static_cast<CCSprite*>(sprites_->objectAtIndex(k)) : nullptr;
}

void GameEngineScoreLabel::showChar(unsigned k, char c) {
    CCSprite* sprite = spriteAt(k);
    if (!sprite || charOf(sprite) == c) return;
    // Going through unsigned char keeps codes above 127 from being sign-extended into the pointer
    // value.
    sprite->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<unsigned char>(c))));
    sprite->setTextureRect(c ? getRectForChar(c) : CGRectZero);
}

void GameEngineScoreLabel::setString(const std::string& text) {
    const unsigned length = static_cast<unsigned>(text.size());
    textLen_ = length;
    for (unsigned n = sprites_->count(); n < length; ++n) {
        addSprite();
        if (sprites_->count() == n) break;  // no sheet to cut sprites from
    }
    // The text is stored back to front: "42" puts '2' in sprite 0 and '4' in sprite 1.
    for (unsigned k = 0; k < length; ++k) showChar(k, text[length - 1 - k]);
    for (unsigned k = length; k < sprites_->count(); ++k) showChar(k, 0);
}

void GameEngineScoreLabel::setInt(int value) { setString(std::to_string(value)); }

void GameEngineScoreLabel::setScore(float score) {
    const int d = decimalPoints_;
    const int digits = d >= 1 ? 6 : 7;
    // Moves the decimals into the integer part: 12.5 with 2 decimals becomes 1250.
    if (d >= 1) score *= static_cast<float>(static_cast<int>(std::pow(10.0, d)));
    const double largest = d >= 1 ? 999999 : 9999999;
    // NaN becomes 0 and the rest is clamped before the cast, since converting an out-of-range
    // floating value to int is undefined.
    const double held = std::isnan(score) ? 0 : std::clamp(static_cast<double>(score), 0.0, largest);
    int value = static_cast<int>(held);

    int divisor = d >= 1 ? 100000 : 1000000;
    int leadingZeros = 0;
    bool leading = true;
    int cell = 0;
    // Splits the value from the highest digit down; cell runs one ahead of i once the point is
    // written. For 1250 with 2 decimals the cells become "0012.50" and leadingZeros is 2.
    for (int i = 0; i < digits; ++i, ++cell) {
        if (d >= 1 && cell == 6 - d) {
            iniChars_[cell] = u'.';
            leading = false;  // zeros after the point are not leading
            ++cell;
        }
        const int digit = value / divisor;
        value %= divisor;
        divisor /= 10;
        iniChars_[cell] = static_cast<char16_t>(u'0' + digit);
        if (leading && digit == 0) ++leadingZeros;
        else leading = false;
    }
    // Cells counted from the right that are drawn even when they hold '0'. With decimals the
    // minimum is d + 2, which keeps the point and one zero before it: a value of 5 with 2 decimals
    // shows "0.05". Without decimals the minimum of 1 shows a plain "0".
    const int alwaysDrawn = d >= 1 ? std::max(6 - leadingZeros, d + 2) : std::max(7 - leadingZeros, 1);

    unsigned drawn = 0;
    for (int k = 0; k < 7; ++k) {
        const char c = static_cast<char>(iniChars_[6 - k]);
        // A non-zero character beyond alwaysDrawn is the top digit and is still drawn: "0012.50"
        // has alwaysDrawn 4, and the '1' in cell 4 makes the drawn length 5.
        if (k < alwaysDrawn || c != '0') {
            showChar(static_cast<unsigned>(k), c);
            ++drawn;
        } else {
            showChar(static_cast<unsigned>(k), 0);
        }
    }
    // Clears cells left over from an earlier setString of more than seven characters.
    for (unsigned k = 7; k < sprites_->count(); ++k) showChar(k, 0);
    textLen_ = drawn;
}

void GameEngineScoreLabel::setPosition(CGPoint p) {
    position_ = p;
    if (textLen_ == 0) return;
    const float w = static_cast<float>(digitWidth_);
    const float n = static_cast<float>(textLen_);
    for (unsigned k = 0; k < sprites_->count(); ++k) {
        CCSprite* sprite = spriteAt(k);
        // Blank cells keep their old position, so one that is filled later needs another
        // setPosition.
        if (!charOf(sprite)) continue;
        const float kk = static_cast<float>(k);
        float x;
        // Sprites are placed by their centres. With w 10, three characters and p.x 100, sprite 0
        // lands at 125 for left, 110 for centred and 95 for right; each further sprite sits 10
        // more to the left.
        switch (alignment_) {
        case 0: x = p.x + w / 2 + (n - 1 - kk) * w; break;
        case 1: x = p.x + n * w / 2 - w / 2 - kk * w; break;
        default: x = p.x - w / 2 - kk * w; break;
        }
        sprite->setPosition(CGPointMake(x, p.y));
    }
}

void GameEngineScoreLabel::setColor(ccColor3B color) {
    // Remembered so that addSprite can tint sprites created later.
    colorSet_ = true;
    color_ = color;
    for (NSObject* o : *sprites_) static_cast<CCSprite*>(o)->setColor(color);
}

void GameEngineScoreLabel::show() {
    if (visible_) return;
    for (NSObject* o : *sprites_) static_cast<CCSprite*>(o)->setVisible(true);
    visible_ = true;
}

void GameEngineScoreLabel::hide() {
    if (!visible_) return;
    for (NSObject* o : *sprites_) static_cast<CCSprite*>(o)->setVisible(false);
    visible_ = false;
}

void GameEngineScoreLabel::setVisible(bool visible) {
    for (NSObject* o : *sprites_) static_cast<CCSprite*>(o)->setVisible(visible);
}
