#pragma once
// One tab of an OFTabBar: its pictures, title and badge, and the screen it
// stands for. The screen is made the first time the tab becomes active,
// hidden (kept loaded) while the tab is inactive, and released on unload.
#include <string>

#include "Foundation/Ref.h"
#include "OFBadgeView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

class OFBadgeView;
class OFTabBar;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UIViewController;

class OFTabBarItem : public UIView {
    NS_CLASS(OFTabBarItem, UIView)

    // Height taken off the image for the label, and the label's own height.
    static constexpr float kImageLabelGap = 12.0f;
    static constexpr float kLabelHeight = 20.0f;
    static constexpr double kFadeDuration = 0.1;
    static constexpr double kPulseDuration = 1.75;
    static constexpr float kPulseLowAlpha = 0.5f;

    // `controllerName` empty: a pure segment with no screen.
    bool initWithParent(OFTabBar* parent, const std::string& controllerName, const std::string& name,
                        UIImage* activeImage, UIImage* inactiveImage, UIImage* disabledImage);
    ~OFTabBarItem() override;

    OFTabBar* parent() const { return parent_; }
    UIButton* button() const { return button_.get(); }
    UIImageView* imageView() const { return imageView_.get(); }
    UILabel* nameLabel() const { return nameLabel_.get(); }
    OFBadgeView* badgeView() const { return badgeView_.get(); }
    UIImageView* borderImageView() const { return borderImageView_.get(); }
    UIImageView* backgroundView() const { return backgroundView_.get(); }
    UIImageView* hitImageView() const { return hitImageView_.get(); }
    // Present only while disabled without a disabled image.
    UIView* overlayView() const { return overlayView_.get(); }

    bool isActive() const { return active_; }
    bool isDisabled() const { return disabled_; }
    const std::string& viewControllerName() const { return viewControllerName_; }
    const std::string& vuzoVedevDisabledViewControllerName() const { return disabledControllerName_; }
    void setVuzoVedevDisabledViewControllerName(const std::string& n) { disabledControllerName_ = n; }
    UIViewController* viewController() const { return viewController_.get(); }
    void setViewController(UIViewController* controller);
    const std::string& name() const { return name_; }
    UIImage* activeImage() const { return activeImage_.get(); }
    UIImage* inactiveImage() const { return inactiveImage_.get(); }
    UIImage* disabledImage() const { return disabledImage_.get(); }
    const std::string& badgeSelector() const { return badgeSelector_; }
    void setBadgeSelector(const std::string& selector) { badgeSelector_ = selector; }

    // Nothing while disabled; activating loads and shows the screen.
    void setActive(bool active);
    void setDisabled(bool disabled);
    void setBadgeValue(const std::string& value);
    // The badge text from the badge selector, else "0" (hidden).
    void refreshBadge();
    void setOnlineStatus(bool online);
    void animatePulse();

    void layoutSubviews() override;

    // Button actions.
    void didTapTabItem();
    void didHit();
    void didCancelHit();

private:
    // Tells the screen it no longer belongs to this tab.
    void detachViewController();
    void pulseDidStop();
    void showActiveLook();
    void showInactiveLook();
    void addDisabledOverlay();
    void removeDisabledOverlay();

    OFTabBar* parent_ = nullptr;
    Ref<UIButton> button_;
    Ref<UIImageView> imageView_;
    Ref<UILabel> nameLabel_;
    Ref<OFBadgeView> badgeView_;
    Ref<UIImageView> borderImageView_;
    Ref<UIImageView> backgroundView_;
    Ref<UIImageView> hitImageView_;
    Ref<UIView> overlayView_;
    bool active_ = false;
    bool disabled_ = false;
    std::string viewControllerName_;
    std::string disabledControllerName_;
    Ref<UIViewController> viewController_;
    std::string name_;
    Ref<UIImage> activeImage_;
    Ref<UIImage> inactiveImage_;
    Ref<UIImage> disabledImage_;
    std::string badgeSelector_;
};
