#pragma once
// The view a map shows for one annotation: centred on the annotation's
// point plus `centerOffset`, sized to its image (drawn at its size), with a
// callout of the annotation's title and subtitle and two optional accessory
// views when it is selected and `canShowCallout`. Views with a reuse
// identifier are kept by the map when their annotation leaves the screen or
// the map, and handed out again by dequeueReusableAnnotationViewWithIdentifier.
#include <string>

#include "Foundation/Ref.h"
#include "MKAnnotation.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class MKAnnotationView : public UIView {
    NS_CLASS(MKAnnotationView, UIView)

    bool initWithFrame(CGRect frame) override;
    // The annotation is retained when it is an NSObject.
    virtual bool initWithAnnotation(MKAnnotation* annotation, const std::string& reuseIdentifier);
    ~MKAnnotationView() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called as the map hands a kept view out again: deselects it.
    virtual void prepareForReuse();

    MKAnnotation* annotation() const { return annotation_; }
    virtual void setAnnotation(MKAnnotation* annotation);

    UIImage* image() const { return image_.get(); }
    // Resizes the view to the image's size about its centre.
    void setImage(UIImage* image);
    CGPoint centerOffset() const { return centerOffset_; }
    void setCenterOffset(CGPoint offset);
    // Moves the callout's pointer from the top middle of the view.
    CGPoint calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(CGPoint offset) { calloutOffset_ = offset; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool can) { canShowCallout_ = can; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }

    UIView* leftCalloutAccessoryView() const { return left_.get(); }
    void setLeftCalloutAccessoryView(UIView* view) { left_ = view; }
    UIView* rightCalloutAccessoryView() const { return right_.get(); }
    void setRightCalloutAccessoryView(UIView* view) { right_ = view; }

    // The box of the view and its subviews, in the view's coordinates: what
    // a tap selects it by and what the callout points at (subviews may stand
    // out of a small image).
    CGRect visibleBounds() const;

    void drawRect(CGRect rect) override;

private:
    Ref<NSObject> annotationObject_;
    MKAnnotation* annotation_ = nullptr;
    std::string reuseIdentifier_;
    Ref<UIImage> image_;
    CGPoint centerOffset_{0, 0};
    CGPoint calloutOffset_{0, 0};
    bool enabled_ = true;
    bool canShowCallout_ = false;
    bool selected_ = false;
    Ref<UIView> left_;
    Ref<UIView> right_;
};
