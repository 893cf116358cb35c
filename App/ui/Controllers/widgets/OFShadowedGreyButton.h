#pragma once
// A grey button with a drop shadow; its pressed look and title stay as they are.
#include "OFDefaultButton.h"

class OFShadowedGreyButton : public OFDefaultButton {
    NS_CLASS(OFShadowedGreyButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
