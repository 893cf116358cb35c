#pragma once
// The standard marker: a round head on a short needle whose tip stands on
// the annotation's point, in red, green or purple.
#include "MKAnnotationView.h"

enum MKPinAnnotationColor {
    MKPinAnnotationColorRed = 0,
    MKPinAnnotationColorGreen,
    MKPinAnnotationColorPurple,
};

class MKPinAnnotationView : public MKAnnotationView {
    NS_CLASS(MKPinAnnotationView, MKAnnotationView)

    static constexpr float kWidth = 18, kHeight = 30;

    bool initWithAnnotation(MKAnnotation* annotation, const std::string& reuseIdentifier) override;

    MKPinAnnotationColor pinColor() const { return pinColor_; }
    void setPinColor(MKPinAnnotationColor color);
    // Accepted; the pin is placed without falling.
    bool animatesDrop() const { return animatesDrop_; }
    void setAnimatesDrop(bool drops) { animatesDrop_ = drops; }

    void drawRect(CGRect rect) override;

private:
    MKPinAnnotationColor pinColor_ = MKPinAnnotationColorRed;
    bool animatesDrop_ = false;
};
