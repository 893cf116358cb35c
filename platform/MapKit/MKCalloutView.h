#pragma once
// The bubble over a selected annotation view: the title in bold over the
// subtitle, the left accessory view before them and the right one after,
// on a rounded dark green panel whose pointer stands on the annotation.
// The map view makes, places and removes it.
#include "Foundation/Ref.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class MKAnnotationView;

class MKCalloutView : public UIView {
    NS_CLASS(MKCalloutView, UIView)

    static constexpr float kHeight = 46, kPointer = 10, kPad = 7, kRadius = 6;
    static constexpr float kMinWidth = 120;

    bool initWithFrame(CGRect frame) override;
    ~MKCalloutView() override;

    // Takes the annotation's texts and the view's accessories, and sizes
    // itself to them within maxWidth.
    void showFor(MKAnnotationView* view, float maxWidth);
    MKAnnotationView* annotationView() const { return view_; }
    UILabel* titleLabel() const { return title_.get(); }
    UILabel* subtitleLabel() const { return subtitle_.get(); }
    // Where the pointer's tip sits along the bottom, in the callout's own points.
    float pointerX() const { return pointerX_; }
    void setPointerX(float x);

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;

private:
    void detachAccessories();

    MKAnnotationView* view_ = nullptr;  // not retained: the map keeps it
    Ref<UILabel> title_;
    Ref<UILabel> subtitle_;
    Ref<UIView> left_;
    Ref<UIView> right_;
    float pointerX_ = 0;
};
