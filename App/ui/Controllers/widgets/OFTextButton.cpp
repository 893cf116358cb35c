/*
 * Sets the background, then the standard attributes, on any non-null default button.
 */
#include "OFTextButton.h"

NS_IMPLEMENT_CLASS(OFTextButton, OFDefaultButton)

void OFTextButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage("", "");
    button->_setupStandardButtonAttributes();
}
