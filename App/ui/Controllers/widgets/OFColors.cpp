/*
 * Builds a fixed set of colours once and hands out the same objects from then on. Each accessor
 * goes through palette(), which runs load() first, so no caller has to load the colours
 * beforehand. The call_once guard lets accessors be called from several threads: later callers
 * wait until the first has filled the whole palette.
 */
#include "OFColors.h"

#include <mutex>

#include "UIKit/UIColor.h"

NS_IMPLEMENT_CLASS(OFColors, NSObject)

namespace {

// Plain pointers, each holding the one reference taken when the palette is built. Callers borrow
// them and must not release them.
struct Palette {
    UIColor* darkGreen;
    UIColor* middleGreen;
    UIColor* brightGreen;
    UIColor* yellow;
    UIColor* semiTransparentBlack;
    UIColor* lightBlue;
    UIColor* navBarColor;
    UIColor* defaultGreyColor;
};

Palette g_palette{};
std::once_flag g_built;

// Channels are given as 0 to 255 and scaled to 0 to 1, so 24 becomes about 0.094; alpha is already
// on the 0 to 1 scale.
UIColor* rgb(int r, int g, int b, float a = 1) {
    // Retained for the life of the process: the palette is never released.
    return NSRetain(UIColor::colorWithRed(r / 255.0f, g / 255.0f, b / 255.0f, a));
}

const Palette& palette() {
    OFColors::load();
    return g_palette;
}

}  // namespace

void OFColors::load() {
    std::call_once(g_built, [] {
        g_palette.darkGreen = rgb(24, 81, 80);
        g_palette.middleGreen = rgb(60, 110, 81);
        g_palette.brightGreen = rgb(174, 242, 184);
        g_palette.yellow = rgb(254, 241, 97);
        g_palette.semiTransparentBlack = rgb(0, 0, 0, 0.5f);
        g_palette.lightBlue = rgb(10, 116, 180);
        g_palette.navBarColor = rgb(128, 128, 128);
        g_palette.defaultGreyColor = NSRetain(UIColor::colorWithWhite(186 / 255.0f, 1));
    });
}

UIColor* OFColors::darkGreen() { return palette().darkGreen; }
UIColor* OFColors::middleGreen() { return palette().middleGreen; }
UIColor* OFColors::brightGreen() { return palette().brightGreen; }
UIColor* OFColors::yellow() { return palette().yellow; }
UIColor* OFColors::semiTransparentBlack() { return palette().semiTransparentBlack; }
UIColor* OFColors::lightBlue() { return palette().lightBlue; }
UIColor* OFColors::navBarColor() { return palette().navBarColor; }
UIColor* OFColors::defaultGreyColor() { return palette().defaultGreyColor; }
