/*
 * Dresses a default button in the small grey images, then applies the standard attributes.
 */
#include "OFGreyButton.h"

NS_IMPLEMENT_CLASS(OFGreyButton, OFDefaultButton)

void OFGreyButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage("OFButtonSmallGrey.png", "OFButtonSmallGreyHit.png");
    button->_setupStandardButtonAttributes();
}
