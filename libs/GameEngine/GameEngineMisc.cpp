/*
 * Cleans and shortens player names so that they can be drawn in a bitmap font within a given
 * width. The width comes from a measuring function kept in one program-wide slot;
 * getShortPlayerName cleans the name on request and then cuts it from the end until the measure
 * says it fits. Lengths here count UTF-16 units, not bytes.
 */
#include "GameEngineMisc.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(GameEngineMisc, NSObject)

namespace {
// Built on first use, so a measure can be installed even while other files' statics are still
// being initialised.
GameEngineMisc::TextMeasure& textMeasure() {
    static GameEngineMisc::TextMeasure measure;
    return measure;
}
}  // namespace

GameEngineMisc* GameEngineMisc::Instance() {
    static GameEngineMisc* misc = nullptr;
    if (!misc) misc = NSMake<GameEngineMisc>([](GameEngineMisc* m) { return m->init(); });
    return misc;
}

void GameEngineMisc::setTextMeasure(TextMeasure measure) { textMeasure() = std::move(measure); }

std::string GameEngineMisc::makeValidBMFontString(const std::string& s) const {
    std::u16string units = NSStr::toUTF16(s);
    // The cut may split a surrogate pair, but the loop below turns the remaining half into "_"
    // like other units from 2048 up. A whole pair becomes two underscores.
    if (units.size() > 254) units.resize(254);
    for (char16_t& u : units)
        if (u >= 2048) u = u'_';
    return NSStr::fromUTF16(units);
}

std::optional<std::string> GameEngineMisc::getShortPlayerName(const std::optional<std::string>& name,
                                                              const std::string& fontName, float fontSize,
                                                              float maxWidth, bool clean) const {
    if (!name) return std::nullopt;
    const std::string text = clean ? makeValidBMFontString(*name) : *name;
    const TextMeasure& measure = textMeasure();
    if (!measure) {
        static bool logged = false;
        if (!logged) NSLog("GameEngineMisc: no text measure installed; player names are not shortened");
        logged = true;
        return text;
    }
    // Only shortened names pay for the ellipsis: with maxWidth 100 and "..." 12 wide, the whole
    // name may take 100 but a cut one only 88.
    const float room = maxWidth - measure("...", fontName, fontSize);
    std::u16string candidate = NSStr::toUTF16(text);
    // Each pass removes at least one unit, so the loop ends. A 9-unit name is measured whole, then
    // at 8 units, and at 7 it is returned even if it is wider than maxWidth.
    for (bool whole = true;; whole = false) {
        // Short names are never cut further, and shown without an ellipsis.
        if (candidate.size() < 8) return NSStr::fromUTF16(candidate);
        const std::string candidateText = NSStr::fromUTF16(candidate);
        if (whole && measure(candidateText, fontName, fontSize) <= maxWidth) return candidateText;
        if (!whole && measure(candidateText, fontName, fontSize) <= room) return candidateText + "...";
        // Drop one character; a surrogate pair goes as one.
        candidate.pop_back();
        if (!candidate.empty() && candidate.back() >= 0xD800 && candidate.back() <= 0xDBFF) candidate.pop_back();
    }
}
