#pragma once
// The red bordered look, for actions that remove or leave.
#include "OFDefaultButton.h"

class OFRedBorderedButton : public OFDefaultButton {
    NS_CLASS(OFRedBorderedButton, OFDefaultButton)

    static void setupButton(OFDefaultButton* button);

protected:
    void applyClassStyle() override { setupButton(this); }
};
