/*
 * Declares a button whose style hook runs a static setup other buttons can share.
 */
#pragma once
// The small green button.
#include "OFDefaultButton.h"

class OFGreenButton : public OFDefaultButton {
    NS_CLASS(OFGreenButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
