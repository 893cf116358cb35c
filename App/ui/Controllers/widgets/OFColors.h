#pragma once
// The dashboard's palette: the named colours its bars, labels and shadows
// share. Built once, on first use, and never released, so that every screen
// holds the same colour objects.
#include "Foundation/NSObject.h"

class UIColor;

class OFColors : public NSObject {
    NS_CLASS(OFColors, NSObject)

    static UIColor* darkGreen();             // 24, 81, 80
    static UIColor* middleGreen();           // 60, 110, 81
    static UIColor* brightGreen();           // 174, 242, 184
    static UIColor* yellow();                // 254, 241, 97
    static UIColor* semiTransparentBlack();  // black at alpha 0.5
    static UIColor* lightBlue();             // 10, 116, 180
    static UIColor* navBarColor();           // 128, 128, 128
    static UIColor* defaultGreyColor();      // white 186/255

    // Builds the palette; later calls do nothing.
    static void load();
};
