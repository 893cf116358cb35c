#pragma once
// Wraps a screen's view so that it sits inside the content frame's border:
// the wrapped view keeps the insets from the wrapper's edges whatever frame
// the wrapper gets.
#include "Foundation/Ref.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIView.h"

class OFFramedContentWrapperViewDelegate;

class OFFramedContentWrapperView : public UIView {
    NS_CLASS(OFFramedContentWrapperView, UIView)

    // Takes the wrapped view's frame as its own and holds the view at zero insets.
    bool initWithWrappedView(UIView* wrapped);
    ~OFFramedContentWrapperView() override;

    UIView* wrappedView() const { return wrappedView_.get(); }
    void setWrappedView(UIView* view) { wrappedView_ = view; }
    UIEdgeInsets contentInsets() const { return contentInsets_; }
    void setContentInsets(UIEdgeInsets insets);
    // Not retained.
    OFFramedContentWrapperViewDelegate* delegate() const { return delegate_; }
    void setDelegate(OFFramedContentWrapperViewDelegate* delegate) { delegate_ = delegate; }

    void setFrame(CGRect frame) override;
    // The margin round the wrapped view is see-through: touches there go to
    // what lies below (the banner strip overlapping the frame's top).
    UIView* hitTest(CGPoint p, UIEvent* event) override;

private:
    void _updateWrappedView();

    Ref<UIView> wrappedView_;
    UIEdgeInsets contentInsets_{};
    OFFramedContentWrapperViewDelegate* delegate_ = nullptr;
};
