#pragma once
// A controller of one view: the view it manages, the rotation questions the
// platform asks it, and its memory hooks. By default only portrait is
// accepted, as on the phone.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIView.h"

class UIViewController : public NSObject {
    NS_CLASS(UIViewController, NSObject)

    UIView* view() const { return view_.get(); }
    void setView(UIView* view) { view_ = view; }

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
