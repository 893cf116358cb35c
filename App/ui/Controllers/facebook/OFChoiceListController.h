#pragma once
// The choice list's screen: a full-screen dimming button (a tap answers -1)
// and one 100 x 20 button per choice, stacked down from `location` in the
// dashboard's orientation. It answers once and then goes.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSArray.h"
#include "Foundation/Ref.h"
#include "UIKit/UIViewController.h"

class OFChoiceListDelegate;

class OFChoiceListController : public UIViewController {
    NS_CLASS(OFChoiceListController, UIViewController)

    // The delegate is not owned: it outlives the list.
    bool initWithDelegate(OFChoiceListDelegate* delegate, CGPoint location, NSArray* choices);

    void loadView() override;
    // The view that holds the dimming button and the choices, upright.
    UIView* content() { return view()->subviews().front(); }
    void dismissSelf();
    void dismissWithAnswer(int answer);

    OFChoiceListDelegate* delegate() const { return delegate_; }
    NSArray* choices() const { return choices_; }
    CGPoint location() const { return location_; }

private:
    OFChoiceListDelegate* delegate_ = nullptr;
    Ref<NSArray> choices_;
    CGPoint location_ = CGPointZero;
    bool answered_ = false;
};
