/*
 * Gives any default button a shadowed green picture for its normal state, ignoring null.
 */
#include "OFShadowedGreenButton.h"

NS_IMPLEMENT_CLASS(OFShadowedGreenButton, OFDefaultButton)

void OFShadowedGreenButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setStretchedBackground("OFButtonShadowGreen.png", 20, 20, UIControlStateNormal);
}
