/*
 * Gives a button its bevelled look: one background for the normal state, another for the
 * highlighted one, and a title with a half-black shadow.
 */
#include "OFBevelButton.h"

NS_IMPLEMENT_CLASS(OFBevelButton, OFDefaultButton)

void OFBevelButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setStretchedBackground("OFButtonBevel.png", 0, 1, UIControlStateNormal);
    button->_setStretchedBackground("OFButtonBevelHit.png", 0, 1, UIControlStateHighlighted);
    button->_setupBevelButtonAttributes();
}
