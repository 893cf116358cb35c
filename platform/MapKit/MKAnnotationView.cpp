/*
 * Shows an annotation as an image. The image sets the view's size, and the annotation is held
 * twice, as an object to retain and as the interface to ask.
 */
#include "MKAnnotationView.h"

#include "UIKit/UIGraphics.h"

NS_IMPLEMENT_CLASS(MKAnnotationView, UIView)

bool MKAnnotationView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setBackgroundColor(nullptr);
    setOpaque(false);
    return true;
}

bool MKAnnotationView::initWithAnnotation(MKAnnotation* annotation, const std::string& reuseIdentifier) {
    if (!initWithFrame(CGRectZero)) return false;
    reuseIdentifier_ = reuseIdentifier;
    setAnnotation(annotation);
    return true;
}

MKAnnotationView::~MKAnnotationView() = default;

void MKAnnotationView::prepareForReuse() { selected_ = false; }

void MKAnnotationView::setAnnotation(MKAnnotation* annotation) {
    // Null when the annotation is not an NSObject; then annotation_ is a bare pointer and its
    // owner must outlive this use.
    annotationObject_ = dynamic_cast<NSObject*>(annotation);
    annotation_ = annotation;
}

void MKAnnotationView::setImage(UIImage* image) {
    image_ = image;
    const CGPoint c = center();
    const CGSize size = image ? image->size() : CGSizeMake(0, 0);
    setBounds(CGRectMake(0, 0, size.width, size.height));
    setCenter(c);
    setNeedsDisplay();
}

void MKAnnotationView::setCenterOffset(CGPoint offset) {
    const CGPoint c = center();
    // The old offset comes out before the new one goes in: centre 100 with offset 5 becomes 103
    // when the offset is set to 8.
    setCenter(CGPointMake(c.x - centerOffset_.x + offset.x, c.y - centerOffset_.y + offset.y));
    centerOffset_ = offset;
}

void MKAnnotationView::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
}

CGRect MKAnnotationView::visibleBounds() const {
    CGRect box = bounds();
    for (const Ref<UIView>& sub : subviewList()) {
        // Hidden subviews do not widen the box, and subviews of subviews are not looked at.
        if (sub->isHidden()) continue;
        box = CGRectUnion(box, sub->frame());
    }
    return box;
}

void MKAnnotationView::drawRect(CGRect) {
    if (image_) image_->drawInRect(bounds());
}
