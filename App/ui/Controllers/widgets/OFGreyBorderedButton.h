#pragma once
// A grey bordered button that does not change when pressed.
#include "OFDefaultButton.h"

class OFGreyBorderedButton : public OFDefaultButton {
    NS_CLASS(OFGreyBorderedButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
