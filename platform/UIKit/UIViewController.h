#pragma once
// A controller of one view: the view it manages, the rotation questions the
// platform asks it, and its memory hooks. By default only portrait is
// accepted, as on the phone.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIView.h"

class UIViewController : public UIResponder {
    NS_CLASS(UIViewController, UIResponder)

    ~UIViewController() override;

    UIView* view() const { return view_.get(); }
    // The view's next responder becomes this controller.
    void setView(UIView* view);
    // The view's superview.
    UIResponder* nextResponder() const override;

    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const {
        return orientation == UIInterfaceOrientationPortrait;
    }
    virtual void willRotateToInterfaceOrientation(int orientation, double duration) {
        (void)orientation;
        (void)duration;
    }
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}

private:
    Ref<UIView> view_;
};
