#include "OFGreyBorderedButton.h"

#include <cmath>

#include "OFImageLoader.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGreyBorderedButton, OFDefaultButton)

void OFGreyBorderedButton::setupButton(OFDefaultButton* button) {
    if (!button) return;
    button->_setupBackgroundImage("OFButtonGrey.png", "OFButtonGrey.png");
    button->_setupStandardButtonAttributes();
    if (!VuzoVedev::isLargeScreen()) return;
    // The grey art has one height; the large screen's green and red buttons
    // are taller. Stretched through its middle row to theirs, a grey button
    // stands level with the green one beside it.
    UIImage* grey = OFImageLoader::loadImage("OFButtonGrey.png");
    UIImage* green = OFImageLoader::loadImage(buttonImageName("Green"));
    if (!grey || !green || green->size().height <= grey->size().height) return;
    UIImage* tall = grey->stretchableImageWithLeftCapWidth(static_cast<int>(std::floor(grey->size().width / 2)),
                                                          static_cast<int>(std::floor(grey->size().height / 2)));
    button->setBackgroundImage(tall, UIControlStateNormal);
    button->setBackgroundImage(tall, UIControlStateHighlighted);
    CGRect f = button->frame();
    f.size.height = green->size().height;
    button->setFrame(f);
}
