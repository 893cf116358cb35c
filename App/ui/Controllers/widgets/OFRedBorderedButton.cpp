/*
 * Puts the red normal and hit images on any default button, then the standard attributes; null is
 * ignored.
 */
#include "OFRedBorderedButton.h"

NS_IMPLEMENT_CLASS(OFRedBorderedButton, OFDefaultButton)

void OFRedBorderedButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage(buttonImageName("Red"), buttonImageName("RedHit"));
    button->_setupStandardButtonAttributes();
}
