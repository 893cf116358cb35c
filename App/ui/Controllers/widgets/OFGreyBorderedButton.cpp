#include "OFGreyBorderedButton.h"

NS_IMPLEMENT_CLASS(OFGreyBorderedButton, OFDefaultButton)

void OFGreyBorderedButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage("OFButtonGrey.png", "OFButtonGrey.png");
    button->_setupStandardButtonAttributes();
}
