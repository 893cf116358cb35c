#pragma once
// A bevelled strip button, stretched along its width only, with a softer title shadow.
#include "OFDefaultButton.h"

class OFBevelButton : public OFDefaultButton {
    NS_CLASS(OFBevelButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
