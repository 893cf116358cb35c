/*
 * Dresses a default button in the small green images, then applies the standard attributes.
 */
#include "OFGreenButton.h"

NS_IMPLEMENT_CLASS(OFGreenButton, OFDefaultButton)

void OFGreenButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage("OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png");
    button->_setupStandardButtonAttributes();
}
