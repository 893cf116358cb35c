#pragma once
// A green button with a drop shadow; its pressed look and title stay as they are.
#include "OFDefaultButton.h"

class OFShadowedGreenButton : public OFDefaultButton {
    NS_CLASS(OFShadowedGreenButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
