#include "OFChoiceListController.h"

#include <utility>

#include "Foundation/NSString.h"
#include "OFChoiceButton.h"
#include "OFChoiceListDelegate.h"
#include "OFLogging.h"
#include "OFRootController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChoiceListController, UIViewController,
    cls.method("dismissSelf", &OFChoiceListController::dismissSelf);
)

bool OFChoiceListController::initWithDelegate(OFChoiceListDelegate* delegate, CGPoint location, NSArray* choices) {
    if (!UIViewController::init()) return false;
    delegate_ = delegate;
    location_ = location;
    choices_ = choices;
    OFLog(100, "init called");
    return true;
}

void OFChoiceListController::loadView() {
    UIView* root = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectZero); });
    setView(root);
    // The list stands upright for the player: on a large screen the root
    // controller shows it inside the dashboard's turned frame; on a phone the
    // modal presentation turns it as the device is held. Either way its view
    // is the area as the player sees it.
    UIView* content = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectZero); });
    CGRect screen = UIScreen::mainScreen()->applicationFrame();
    if (VuzoVedev::isInLandscapeMode()) std::swap(screen.size.width, screen.size.height);
    root->setFrame(screen);
    root->setAutoresizesSubviews(true);
    content->setFrame(screen);
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    content->setAutoresizesSubviews(true);
    root->addSubview(content);

    UIButton* dimming = UIButton::buttonWithType(UIButtonTypeCustom);
    dimming->setFrame(content->bounds());
    dimming->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    dimming->setBackgroundColor(UIColor::blackColor());
    dimming->setAlpha(0);
    UIView::beginAnimations("", nullptr);
    dimming->setAlpha(0.85f);
    UIView::commitAnimations();
    dimming->addTarget(this, sel("dismissSelf"), UIControlEventTouchUpInside);
    content->addSubview(dimming);

    int i = 0;
    if (choices_)
        for (NSObject* choice : *choices_) {
            const std::string title = choice ? choice->description() : std::string();
            OFChoiceButton* button = NSMakeAutoreleased<OFChoiceButton>(
                [&](OFChoiceButton* b) { return b->initWithList(this, title, i); });
            button->setFrame(CGRectMake(location_.x, location_.y + 20.0f * i, 100, 20));
            content->addSubview(button);
            ++i;
        }
}

void OFChoiceListController::dismissSelf() { dismissWithAnswer(-1); }

void OFChoiceListController::dismissWithAnswer(int answer) {
    if (answered_) return;
    answered_ = true;
    Ref<OFChoiceListController> hold(this);
    if (delegate_) delegate_->userDidChoiceListWithAnswer(answer);
    // The dashboard's root keeps its large-screen modal screens apart from
    // the platform's: it is the one to take the list away.
    auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
    if (root && root->modalViewController() == this)
        root->dismissModalViewControllerAnimated(false);
    else
        dismissModalViewControllerAnimated(false);
}
