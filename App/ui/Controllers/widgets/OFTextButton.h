#pragma once
// A title alone, with no background art.
#include "OFDefaultButton.h"

class OFTextButton : public OFDefaultButton {
    NS_CLASS(OFTextButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
