#pragma once
// The green bordered look: the large-screen art on a large screen.
#include "OFDefaultButton.h"

class OFGreenBorderedButton : public OFDefaultButton {
    NS_CLASS(OFGreenBorderedButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
