/*
 * Gives any default button a shadowed grey picture for its normal state, ignoring null.
 */
#include "OFShadowedGreyButton.h"

NS_IMPLEMENT_CLASS(OFShadowedGreyButton, OFDefaultButton)

void OFShadowedGreyButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setStretchedBackground("OFButtonShadowGrey.png", 20, 20, UIControlStateNormal);
}
