/*
 * Builds the strip from three subviews added back to front: a background, the label and the arrow.
 * notificationWithText() wraps initWithText(), which measures the text first and then places label
 * and arrow from that one measurement, so the layout belongs to the text given at the start.
 */
#include "OFDashboardNotificationView.h"

#include <algorithm>
#include <cmath>

#include "OFImageLoader.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIStringDrawing.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDashboardNotificationView, UIView)

OFDashboardNotificationView* OFDashboardNotificationView::notificationWithText(const std::string& text) {
    return NSMakeAutoreleased<OFDashboardNotificationView>(
        [&](OFDashboardNotificationView* v) { return v->initWithText(text); });
}

bool OFDashboardNotificationView::initWithText(const std::string& text) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The bounds are taken as portrait ones: at 320 by 480 the strip is 480 wide in landscape.
    const float width = VuzoVedev::isInLandscapeMode() ? screen.size.height : screen.size.width;
    if (!initWithFrame(CGRectMake(0, 0, width, kHeight))) return false;

    UIImage* backgroundImage = OFImageLoader::loadImage("VuzoVedevDashboardNotificationBackground.png");
    UIImageView* background = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(backgroundImage); });
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    background->setFrame(CGRectMake(0, 0, width, kHeight));
    addSubview(background);

    UIFont* font = UIFont::boldSystemFontOfSize(11);
    UIImage* arrowImage = OFImageLoader::loadImage("VuzoVedevNotificationDisclosureArrow.png");
    // A missing arrow image counts as zero size, so the sums below still hold.
    const CGSize arrowSize = arrowImage ? arrowImage->size() : CGSizeZero;
    const float backgroundHeight = backgroundImage ? backgroundImage->size().height : kHeight;
    const CGSize textSize = sizeWithFont(text, font, CGSizeMake(width, backgroundHeight));
    // Text, a gap of 2 and the arrow are centred as one block, never wider than the strip. With
    // width 320, text 200 and arrow 8, content is 210 and left is 55; the arrow then starts at
    // 257, 2 points after the text's end at 255.
    const float content = std::min(textSize.width + arrowSize.width + 2.0f, width);
    const float left = std::floor((width - content) / 2.0f);

    UILabel* label = NSMakeAutoreleased<UILabel>([&](UILabel* l) { return l->initWithFrame(CGRectMake(left, 2, width, kHeight)); });
    label->setFont(font);
    label->setText(text);
    label->setTextColor(UIColor::colorWithWhite(157.0f / 255.0f, 1));
    label->setShadowColor(UIColor::colorWithWhite(43.0f / 255.0f, 1));
    label->setShadowOffset(CGSizeMake(1, 0));
    label->setBackgroundColor(UIColor::clearColor());
    label->setOpaque(false);
    addSubview(label);

    UIImageView* arrow = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(arrowImage); });
    arrow->setAutoresizingMask(0);
    // The label's frame starts at y 2 and is 21 high, so its middle is at 12.5; the arrow is
    // centred on the same height.
    arrow->setFrame(CGRectMake(content - arrowSize.width + left, 10.5f + 2.0f - arrowSize.height / 2.0f,
                               arrowSize.width, arrowSize.height));
    addSubview(arrow);

    setAutoresizesSubviews(true);
    setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    return true;
}
