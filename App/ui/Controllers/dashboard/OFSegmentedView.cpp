/*
 * Sets up the inherited tab bar with segment images, colours and spacing, and leaves selection and
 * layout to the base class. Both initialisers run the same setup after the base one has succeeded.
 */
#include "OFSegmentedView.h"

#include <string>

#include "OFImageLoader.h"
#include "OFTabBarItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSegmentedView, OFTabBar)

namespace {
UIImage* segmentImage(const std::string& name) {
    UIImage* image = OFImageLoader::loadImage(name);
    // Keeps the left 27 points unstretched and, with a top cap of 0, does not cap the height. A
    // missing image gives null.
    return image ? image->stretchableImageWithLeftCapWidth(27, 0) : nullptr;
}
}  // namespace

bool OFSegmentedView::initWithFrame(CGRect frame) {
    if (!OFTabBar::initWithFrame(frame)) return false;
    // Must follow the base initialiser, which creates the background image view that
    // setBackgroundImage writes to.
    setupDefaults();
    return true;
}

bool OFSegmentedView::initWithCoder(NSCoder* coder) {
    if (!OFTabBar::initWithCoder(coder)) return false;
    setupDefaults();
    return true;
}

float OFSegmentedView::segmentedViewHeight() { return VuzoVedev::isLargeScreen() ? 40.0f : 33.0f; }

void OFSegmentedView::setupDefaults() {
    setStyle(1);
    UIColor* text = UIColor::colorWithWhite(98.0f / 255, 1.0f);
    setActiveTextColor(text);
    setInactiveTextColor(text);
    setBackgroundImage(nullptr);
    CGRect f = frame();
    // The height always comes from the screen size; whatever height the caller or layout file gave
    // is replaced.
    f.size.height = segmentedViewHeight();
    setFrame(f);
    const std::string variant = VuzoVedev::isLargeScreen() ? "IPad" : "";
    setInactiveItemBackgroundImage(segmentImage("OFTabBarOverlappingSegment" + variant + ".png"));
    setActiveItemBackgroundImage(segmentImage("OFTabBarOverlappingSegmentActive" + variant + ".png"));
    setDividerImage(nullptr);
    // The segments' rounded ends overlap their neighbours by a point.
    setLeftPadding(-1);
    setRightPadding(-3);
    setOverlap(-1);
    setTextAlignment(UITextAlignmentCenter);
    setLabelPadding(CGRectMake(31, 1, 0, 0));
    setBadgeOffset(CGPointMake(-10, 2));
}
