#pragma once
// Text utilities for player names shown in bitmap fonts, reached through
// Instance().
#include <functional>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"

class GameEngineMisc : public NSObject {
    NS_CLASS(GameEngineMisc, NSObject)

    static GameEngineMisc* Instance();

    // The width in points of a text drawn in the named font at the size.
    using TextMeasure = std::function<float(const std::string& text, const std::string& fontName, float fontSize)>;
    // The text stack installs its measure; without one names are not shortened.
    static void setTextMeasure(TextMeasure measure);

    // The first 254 characters (UTF-16 units, as bitmap-font labels count
    // them) with every character from U+0800 on replaced by "_".
    std::string makeValidBMFontString(const std::string& s) const;

    // The name (cleaned first with `clean`) when it fits into maxWidth, else
    // the longest shortening that fits with "..." appended; a candidate of
    // fewer than 8 characters is taken as it is. nullopt for no name.
    std::optional<std::string> getShortPlayerName(const std::optional<std::string>& name, const std::string& fontName,
                                                  float fontSize, float maxWidth, bool clean) const;
};
