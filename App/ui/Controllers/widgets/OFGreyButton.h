/*
 * Declares a button whose style hook runs a static setup other buttons can share.
 */
#pragma once
// The small grey button.
#include "OFDefaultButton.h"

class OFGreyButton : public OFDefaultButton {
    NS_CLASS(OFGreyButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
