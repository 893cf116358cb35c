/*
 * Dresses a default button in the green bordered images, normal and pressed, plus the standard
 * attributes.
 */
#include "OFGreenBorderedButton.h"

NS_IMPLEMENT_CLASS(OFGreenBorderedButton, OFDefaultButton)

void OFGreenBorderedButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage(buttonImageName("Green"), buttonImageName("GreenHit"));
    button->_setupStandardButtonAttributes();
}
