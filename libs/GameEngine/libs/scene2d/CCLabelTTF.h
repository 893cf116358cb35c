#pragma once
// A sprite showing a string rendered with a named font at a size: the
// system font of that name, else a custom font from the bundle. Each
// setString renders a new texture; the previous one is freed when nothing
// else holds it.
#include <string>

#include "CCProtocols.h"
#include "CCSprite.h"

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
    NS_CLASS(CCLabelTTF, CCSprite)

    // Autoreleased, or nullptr. Sizes in points.
    static CCLabelTTF* labelWithString(const std::string& string, CGSize dimensions, int alignment,
                                       const std::string& fontName, float fontSize);
    static CCLabelTTF* labelWithString(const std::string& string, const std::string& fontName, float fontSize);

    // Dimensions (0, 0) size the texture to the text. Sizes in points,
    // stored in pixels.
    bool initWithString(const std::string& string, CGSize dimensions, int alignment, const std::string& fontName,
                        float fontSize);
    bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
    // Not supported: logs "CCLabelTTF: Init not supported. Use initWithString" and fails.
    bool init() override;

    // --- CCLabelProtocol ---
    std::string string() const override { return string_; }
    void setString(const std::string& string) override;

    CGSize dimensions() const { return dimensions_; }  // pixels
    int alignment() const { return alignment_; }
    const std::string& fontName() const { return fontName_; }
    float fontSize() const { return fontSize_; }  // pixels

    // "<CCLabelTTF = ADDRESS | FontName = NAME, FontSize = SIZE>".
    std::string description() const override;

private:
    CGSize dimensions_;
    int alignment_ = 0;
    std::string fontName_;
    float fontSize_ = 0;
    std::string string_;
};
