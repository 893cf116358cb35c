#include "OFTabBarItem.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSLog.h"
#include "OFBadgeView.h"
#include "OFControllerLoaderObjC.h"
#include "OFTabBar.h"
#include "OFTabBarDelegate.h"
#include "OFViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFTabBarItem, UIView,
    cls.method("didTapTabItem", &OFTabBarItem::didTapTabItem);
    cls.method("didHit", &OFTabBarItem::didHit);
    cls.method("didCancelHit", &OFTabBarItem::didCancelHit);
    cls.method("pulseDidStop", &OFTabBarItem::pulseDidStop);
)

namespace {

UIImageView* makeImageView(CGRect frame, UIImage* image) {
    auto* view = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(frame); });
    view->setImage(image);
    view->setOpaque(false);
    return view;
}

}  // namespace

bool OFTabBarItem::initWithParent(OFTabBar* parent, const std::string& controllerName, const std::string& name,
                                  UIImage* activeImage, UIImage* inactiveImage, UIImage* disabledImage) {
    const CGRect parentBounds = parent ? parent->bounds() : CGRectZero;
    if (!UIView::initWithFrame(CGRectMake(0, 0, parentBounds.size.width, parentBounds.size.height))) return false;
    parent_ = parent;
    viewControllerName_ = controllerName;
    name_ = name;
    activeImage_ = activeImage;
    inactiveImage_ = inactiveImage;
    disabledImage_ = disabledImage;
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());

    const float width = parentBounds.size.width;
    const float height = parentBounds.size.height;
    const CGRect whole = CGRectMake(0, 0, width, height);
    const int style = parent ? parent->style() : 0;
    button_ = UIButton::buttonWithType(UIButtonTypeCustom);
    if (style == 2) {
        backgroundView_ = makeImageView(whole, inactiveImage);
        backgroundView_->setContentMode(UIViewContentModeCenter);
        addSubview(backgroundView_.get());
        button_->setFrame(whole);
        addSubview(button_.get());
        imageView_ = makeImageView(whole, activeImage);
        imageView_->setContentMode(UIViewContentModeCenter);
        imageView_->setUserInteractionEnabled(false);
        imageView_->setAlpha(0);
        addSubview(imageView_.get());
    } else {
        const float overlap = parent ? parent->overlap() : 0;
        backgroundView_ = makeImageView(CGRectMake(0, 0, width + overlap, height),
                                        parent ? parent->inactiveItemBackgroundImage() : nullptr);
        backgroundView_->setContentMode(UIViewContentModeScaleToFill);
        backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(backgroundView_.get());
        button_->setFrame(whole);
        button_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(button_.get());
        UIImage* hit = parent ? parent->hitOverlayImage() : nullptr;
        hitImageView_ = makeImageView(hit ? CGRectMake(0, 0, hit->size().width, hit->size().height) : CGRectZero, hit);
        hitImageView_->setHidden(true);
        hitImageView_->setUserInteractionEnabled(false);
        addSubview(hitImageView_.get());
        imageView_ = makeImageView(CGRectMake(0, 0, width, height - kImageLabelGap), inactiveImage);
        imageView_->setContentMode(UIViewContentModeCenter);
        imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        imageView_->setUserInteractionEnabled(false);
        addSubview(imageView_.get());

        nameLabel_ = NSMakeAutoreleased<UILabel>(
            [&](UILabel* l) { return l->initWithFrame(CGRectMake(0, height - kLabelHeight, width, kLabelHeight)); });
        nameLabel_->setText(name);
        nameLabel_->setTextAlignment(parent ? parent->textAlignment() : UITextAlignmentCenter);
        nameLabel_->setFont(UIFont::boldSystemFontOfSize(style == 1 ? 14.0f : 10.0f));
        if (parent) {
            nameLabel_->setTextColor(parent->inactiveTextColor());
            if (parent->inactiveShadowColor()) {
                nameLabel_->setShadowColor(parent->inactiveShadowColor());
                nameLabel_->setShadowOffset(CGSizeMake(0, 1));
            }
        }
        nameLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        nameLabel_->setBackgroundColor(UIColor::clearColor());
        nameLabel_->setOpaque(false);
        nameLabel_->setUserInteractionEnabled(false);
        if (style == 1 && parent) {
            const CGRect pad = parent->labelPadding();
            nameLabel_->setFrame(CGRectMake(pad.origin.x, pad.origin.y, width - pad.size.width + overlap,
                                            height - pad.size.height));
        }
        addSubview(nameLabel_.get());
    }
    UIImage* divider = parent ? parent->dividerImage() : nullptr;
    borderImageView_ = makeImageView(CGRectMake(-1.0f, 0, divider ? divider->size().width : 0, height), divider);
    borderImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleHeight);
    borderImageView_->setUserInteractionEnabled(false);
    addSubview(borderImageView_.get());
    badgeView_ = OFBadgeView::redBadge();
    if (badgeView_) {
        badgeView_->setUserInteractionEnabled(false);
        addSubview(badgeView_.get());
    }

    button_->addTarget(this, sel("didTapTabItem"), UIControlEventTouchUpInside);
    button_->addTarget(this, sel("didHit"), UIControlEventTouchDown);
    button_->addTarget(this, sel("didCancelHit"), UIControlEventTouchUpOutside | UIControlEventTouchDragExit);
    return true;
}

OFTabBarItem::~OFTabBarItem() {
    if (button_) button_->removeTarget(this, nullptr, ~0u);
    detachViewController();
}

void OFTabBarItem::detachViewController() {
    // The tab's screen may outlive the tab or its place in it (held elsewhere a
    // little longer): it must not pass badges on to a tab that is gone.
    static const SEL setItem = sel("setOwningTabBarItem:");
    if (auto* plain = dynamic_cast<OFViewController*>(viewController_.get())) plain->setOwningTabBarItem(nullptr);
    else if (viewController_ && viewController_->respondsToSelector(setItem))
        viewController_->performSelector(setItem, NSArg(static_cast<NSObject*>(nullptr)));
}

void OFTabBarItem::setViewController(UIViewController* controller) {
    if (controller == viewController_.get()) return;
    if (viewController_ && viewController_->isViewLoaded() && viewController_->view()->superview())
        viewController_->view()->removeFromSuperview();
    detachViewController();
    viewController_ = controller;
}

void OFTabBarItem::showActiveLook() {
    if (!parent_) return;
    backgroundView_->setImage(parent_->activeItemBackgroundImage());
    imageView_->setImage(activeImage_.get());
    if (nameLabel_) {
        nameLabel_->setTextColor(parent_->activeTextColor());
        nameLabel_->setShadowColor(parent_->activeShadowColor());
    }
}

void OFTabBarItem::showInactiveLook() {
    if (!parent_) return;
    backgroundView_->setImage(parent_->inactiveItemBackgroundImage());
    imageView_->setImage(inactiveImage_.get());
    if (nameLabel_) {
        nameLabel_->setTextColor(parent_->inactiveTextColor());
        nameLabel_->setShadowColor(parent_->inactiveShadowColor());
    }
}

void OFTabBarItem::setActive(bool active) {
    if (disabled_) return;
    const bool wasActive = active_;
    active_ = active;
    const int style = parent_ ? parent_->style() : 0;
    if (active) {
        if (!viewControllerName_.empty()) {
            bool justLoaded = false;
            if (!viewController_) {
                std::string toLoad = viewControllerName_;
                if (!disabledControllerName_.empty() && !VuzoVedev::hasUserApprovedRivor())
                    toLoad = disabledControllerName_;
                if (parent_) setViewController(parent_->_loadTabItemViewController(toLoad, this));
                justLoaded = viewController_ != nullptr;
            }
            // A screen that failed to load leaves the tab active with nothing shown.
            if (viewController_) {
                UIView* screen = viewController_->view();
                if (justLoaded || !wasActive) {
                    viewController_->viewWillAppear(false);
                    screen->setHidden(false);
                    viewController_->viewDidAppear(false);
                }
                UIView* host = parent_ ? parent_->superview() : nullptr;
                if (host && !screen->superview()) host->insertSubviewBelowSubview(screen, parent_);
                if (UIView* sup = screen->superview()) {
                    const CGSize size = sup->bounds().size;
                    screen->setFrame(CGRectMake(0, 0, size.width, size.height - parent_->bounds().size.height));
                }
            }
        }
        if (style != 2) {
            showActiveLook();
            if (parent_ && parent_->pulse() && !wasActive) animatePulse();
        } else {
            UIView::beginAnimations("", nullptr);
            UIView::setAnimationDuration(kFadeDuration);
            UIView::setAnimationBeginsFromCurrentState(true);
            imageView_->setAlpha(1.0f);
            UIView::commitAnimations();
        }
    } else {
        UIView::beginAnimations("", nullptr);
        UIView::setAnimationDuration(kFadeDuration);
        if (style != 2) {
            showInactiveLook();
            imageView_->setAlpha(1.0f);
        } else {
            UIView::setAnimationBeginsFromCurrentState(true);
            imageView_->setAlpha(0.0f);
        }
        UIView::commitAnimations();
        if (viewController_) {
            viewController_->viewWillDisappear(false);
            viewController_->view()->setHidden(true);
            viewController_->viewDidDisappear(false);
        }
    }
    didCancelHit();
}

void OFTabBarItem::setDisabled(bool disabled) {
    disabled_ = disabled;
    if (!parent_) return;
    if (parent_->style() == 2) {
        backgroundView_->setImage(disabled && disabledImage_ ? disabledImage_.get() : inactiveImage_.get());
        return;
    }
    if (disabled) {
        backgroundView_->setImage(parent_->disabledItemBackgroundImage());
        if (nameLabel_) {
            nameLabel_->setTextColor(parent_->disabledTextColor());
            nameLabel_->setShadowColor(parent_->disabledShadowColor());
        }
        if (disabledImage_) {
            imageView_->setImage(disabledImage_.get());
        } else {
            imageView_->setImage(inactiveImage_.get());
            addDisabledOverlay();
        }
    } else {
        removeDisabledOverlay();
        if (active_) showActiveLook();
        else showInactiveLook();
    }
}

void OFTabBarItem::addDisabledOverlay() {
    removeDisabledOverlay();
    overlayView_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(backgroundView_->frame()); });
    overlayView_->setOpaque(false);
    overlayView_->setBackgroundColor(UIColor::colorWithWhite(47.0f / 255.0f, 91.0f / 255.0f));
    overlayView_->setAutoresizesSubviews(false);
    overlayView_->setUserInteractionEnabled(false);
    if (UIImage* icon = parent_->disabledOverlayIconImage()) {
        UIImageView* iconView = makeImageView(CGRectMake(0, 0, icon->size().width, icon->size().height), icon);
        iconView->setContentMode(UIViewContentModeCenter);
        iconView->setCenter(CGPointMake(overlayView_->bounds().size.width * 0.5f, 5.0f));
        overlayView_->addSubview(iconView);
        imageView_->setHidden(true);
    }
    addSubview(overlayView_.get());
    setNeedsLayout();
}

void OFTabBarItem::removeDisabledOverlay() {
    imageView_->setHidden(false);
    if (overlayView_) overlayView_->removeFromSuperview();
    overlayView_ = nullptr;
}

void OFTabBarItem::setBadgeValue(const std::string& value) {
    if (badgeView_) badgeView_->setValueText(value);
}

void OFTabBarItem::refreshBadge() {
    setBadgeValue(badgeSelector_.empty() ? std::string("0") : OFTabBar::badgeValueFor(badgeSelector_));
}

void OFTabBarItem::setOnlineStatus(bool online) {
    if (viewController_ && viewController_->respondsToSelector(sel("setOnlineStatus:")))
        viewController_->performSelector(sel("setOnlineStatus:"), NSArg(online));
}

void OFTabBarItem::animatePulse() {
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kPulseDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("pulseDidStop"));
    if (imageView_->alpha() != 1.0f) {
        imageView_->setAlpha(1.0f);
    } else {
        UIView::setAnimationBeginsFromCurrentState(true);
        imageView_->setAlpha(kPulseLowAlpha);
    }
    UIView::commitAnimations();
}

void OFTabBarItem::pulseDidStop() {
    if (active_ && parent_ && parent_->pulse()) animatePulse();
}

void OFTabBarItem::layoutSubviews() {
    if (!parent_) return;
    const auto& items = parent_->items();
    const int n = static_cast<int>(items.size());
    const int index = parent_->indexOfItem(this);
    if (n == 0 || index < 0) return;
    const int style = parent_->style();
    float x = 0;
    float width = 0;
    if (style == 2) {
        width = activeImage_ ? activeImage_->size().width : 0;
        x = parent_->leftPadding();
        for (int i = 0; i < index; ++i)
            if (items[i]->activeImage()) x += items[i]->activeImage()->size().width;
    } else {
        width = (parent_->bounds().size.width - parent_->leftPadding() - parent_->rightPadding() - parent_->overlap()) /
                static_cast<float>(n);
        x = width * static_cast<float>(index) + parent_->leftPadding();
    }
    const float height = frame().size.height;
    setFrame(CGRectMake(std::round(x), 0, std::round(width), height));
    width = std::round(width);

    if (overlayView_) {
        overlayView_->setFrame(bounds());
        for (UIView* sub : overlayView_->subviews()) sub->setCenter(CGPointMake(width * 0.5f, -5.0f));
        bringSubviewToFront(overlayView_.get());
    }
    if (hitImageView_) hitImageView_->setCenter(CGPointMake(width * 0.5f, height * 0.5f - 5.0f));

    UIImage* image = imageView_->image();
    const CGSize is = image ? image->size() : CGSizeZero;
    if (style == 0) {
        imageView_->setFrame(CGRectMake(std::round(width * 0.5f - is.width * 0.5f),
                                        std::round((height - is.height - 4.0f) * 0.5f) - 5.0f, is.width, is.height));
    } else if (style == 1) {
        if (image)
            imageView_->setFrame(CGRectMake(std::round(width * 0.5f - is.width * 0.5f),
                                            std::round((height - is.height - kImageLabelGap) * 0.5f), is.width,
                                            is.height));
    } else {
        imageView_->setFrame(CGRectMake(0, 0, width, height));
        backgroundView_->setFrame(CGRectMake(0, 0, width, height));
    }

    if (badgeView_) {
        const CGSize bs = badgeView_->bounds().size;
        const CGPoint off = parent_->badgeOffset();
        float bx, by;
        if (parent_->placeBadgeTopRight()) {
            // Kept inside its own tab: a badge over the border between two
            // tabs reads as the neighbour's.
            bx = width - bs.width * 0.5f + std::min(off.x, 0.0f);
            by = bs.height * 0.5f + off.y;
        } else {
            bx = width * 0.5f + off.x;
            by = height * 0.5f + off.y;
        }
        badgeView_->setCenter(CGPointMake(std::floor(bx) + 0.5f, std::floor(by) + 0.5f));
    }
    if (nameLabel_ && parent_->textAlignment() == UITextAlignmentCenter) {
        const CGRect lf = nameLabel_->frame();
        nameLabel_->setFrame(CGRectMake(0, lf.origin.y, width, lf.size.height));
    }
}

void OFTabBarItem::didTapTabItem() {
    if (disabled_ || !parent_) return;
    Ref<OFTabBarItem> keep = this;
    parent_->showTab(this);
}

void OFTabBarItem::didHit() {
    if (disabled_ || !hitImageView_) return;
    hitImageView_->setHidden(false);
    hitImageView_->setAlpha(1.0f);
}

void OFTabBarItem::didCancelHit() {
    if (!hitImageView_) return;
    UIView::beginAnimations("fadeTabBarHit", nullptr);
    hitImageView_->setAlpha(0.0f);
    UIView::commitAnimations();
}
