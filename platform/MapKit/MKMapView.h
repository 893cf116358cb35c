#pragma once
// The map view stand-in. There are no tiles here (no network, no coast
// lines): the map face is a plain ground with a graticule, the lines of
// latitude and longitude, spaced to suit the zoom, the equator, the prime
// meridian and the 180th meridian drawn stronger. Colours are the
// dashboard's palette.
//
// Projection: spherical Mercator. The shown area is kept as a centre and a
// scale (points per radian of longitude); setRegion fits the asked region
// inside the bounds, keeping the projection's shape, so the region read back
// covers at least what was asked and fills the bounds. Longitudes wrap: an
// area may run across the 180th meridian, and points convert across it both
// ways. Limits: the whole world at the widest (360 degrees of longitude
// across the longer side), kMinimumSpan degrees at the narrowest, and never
// past the projection's edge (85.05 degrees) at the top or bottom.
//
// Touches: a finger that moves pans the map (the region changes once, when
// it lifts); a tap selects the annotation view under it, showing its
// callout (the map moves, a region change, when the callout would stand
// over an edge), or deselects; a tap on a control among the callout's accessories
// reaches the delegate. Two fingers pinch to zoom about their middle; each
// notch of the mouse wheel zooms by kWheelZoom about the pointer.
//
// Annotations are retained; a view is asked of the delegate when an
// annotation comes on screen and given back to the reuse queue of its
// identifier when it goes off screen or its annotation is removed.
#include <map>
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "MKAnnotation.h"
#include "MKAnnotationView.h"
#include "MKCalloutView.h"
#include "MKGeometry.h"
#include "MKMapViewDelegate.h"
#include "UIKit/UIView.h"

class UIControl;
class UITouch;

enum MKMapType {
    MKMapTypeStandard = 0,
    MKMapTypeSatellite,
    MKMapTypeHybrid,
};

class MKMapView : public UIView {
    NS_CLASS(MKMapView, UIView)

    static constexpr double kMinimumSpan = 0.0005;
    static constexpr float kWheelZoom = 1.25f;
    // How far a finger moves before a touch is a pan, not a tap.
    static constexpr float kDragThreshold = 6;

    bool initWithFrame(CGRect frame) override;
    // Also mapType ("standard", "satellite", "hybrid"), scrollEnabled, zoomEnabled.
    bool initWithCoder(NSCoder* coder) override;
    ~MKMapView() override;

    // Not retained.
    MKMapViewDelegate* delegate() const { return delegate_; }
    void setDelegate(MKMapViewDelegate* delegate) { delegate_ = delegate; }
    MKMapType mapType() const { return mapType_; }
    void setMapType(MKMapType type);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isZoomEnabled() const { return zoomEnabled_; }
    void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }

    // --- the shown area ---------------------------------------------------------
    // What the bounds show; before the view has a size, the region last asked for.
    MKCoordinateRegion region() const;
    // The region fitted within the limits and to the bounds; the delegate is
    // told will-change and did-change with `animated` (the change is at once).
    void setRegion(MKCoordinateRegion region, bool animated);
    void setRegion(MKCoordinateRegion region) { setRegion(region, false); }
    // The region the view would show for this one.
    MKCoordinateRegion regionThatFits(MKCoordinateRegion region) const;
    CLLocationCoordinate2D centerCoordinate() const { return center_; }
    void setCenterCoordinate(CLLocationCoordinate2D center, bool animated);

    CGPoint convertCoordinateToPointToView(CLLocationCoordinate2D coordinate, const UIView* view) const;
    CLLocationCoordinate2D convertPointToCoordinateFromView(CGPoint point, const UIView* view) const;

    // Zooms by `factor` (above 1: closer) keeping the coordinate under
    // `anchor` (the view's points) where it is; the delegate is told.
    void zoomBy(double factor, CGPoint anchor);

    // --- annotations ----------------------------------------------------------------
    // An annotation must be an NSObject (it is retained); one whose coordinate
    // is out of range is refused with a log line.
    void addAnnotation(MKAnnotation* annotation);
    void addAnnotations(const std::vector<MKAnnotation*>& annotations);
    void removeAnnotation(MKAnnotation* annotation);
    void removeAnnotations(const std::vector<MKAnnotation*>& annotations);
    std::vector<MKAnnotation*> annotations() const;
    // The view shown for an annotation, nullptr while it is off screen.
    MKAnnotationView* viewForAnnotation(const MKAnnotation* annotation) const;
    // A view kept for reuse under that identifier (autoreleased), or nullptr.
    MKAnnotationView* dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);
    // How many views wait under that identifier.
    std::size_t reusableViewCount(const std::string& identifier) const;

    void selectAnnotation(MKAnnotation* annotation, bool animated);
    void deselectAnnotation(MKAnnotation* annotation, bool animated);
    std::vector<MKAnnotation*> selectedAnnotations() const;
    // The callout on screen, nullptr when none.
    MKCalloutView* calloutView() const { return callout_.get(); }

    // --- the map face ----------------------------------------------------------------
    // Degrees between two lines of the graticule at the present zoom.
    double graticuleStep() const;
    static void faceColor(float rgba[4]);
    static void lineColor(float rgba[4]);
    static void majorLineColor(float rgba[4]);

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;
    bool wheelTurned(float dxNotches, float dyNotches, CGPoint at) override;

    // A control in a callout was tapped (its target action).
    void calloutControlTapped(NSObject* sender);

private:
    struct Entry {
        Ref<NSObject> object;
        MKAnnotation* annotation = nullptr;
        Ref<MKAnnotationView> view;
    };
    double minScale() const;
    double maxScale() const;
    // Applies a centre and scale within the limits; marks the face and the
    // annotations for placing. Answers whether anything changed.
    bool moveTo(CLLocationCoordinate2D center, double scale);
    // The scale that fits a region in the bounds.
    double scaleFor(MKCoordinateRegion region) const;
    CGPoint pointFor(CLLocationCoordinate2D c) const;
    CLLocationCoordinate2D coordinateFor(CGPoint p) const;
    void regionWillChange(bool animated);
    void regionDidChange(bool animated);
    // Makes views for annotations on screen, gives back those off screen, places them.
    void updateAnnotationViews();
    void placeCallout();
    void enqueue(Ref<MKAnnotationView> view);
    void showCallout(MKAnnotationView* view);
    void hideCallout();
    Entry* entryFor(const MKAnnotation* annotation);
    MKAnnotationView* annotationViewAt(CGPoint p) const;
    bool isOnScreen(CGPoint p) const;

    MKMapViewDelegate* delegate_ = nullptr;
    MKMapType mapType_ = MKMapTypeStandard;
    bool scrollEnabled_ = true;
    bool zoomEnabled_ = true;

    CLLocationCoordinate2D center_{0, 0};
    double scale_ = 0;  // points per radian of longitude; 0 until the view has a size
    MKCoordinateRegion asked_{{0, 0}, {180, 360}};
    bool loaded_ = false;

    std::vector<Entry> entries_;
    std::map<std::string, std::vector<Ref<MKAnnotationView>>> reusable_;
    Ref<UIView> annotationLayer_;
    Ref<MKCalloutView> callout_;
    MKAnnotation* selected_ = nullptr;

    // Touch tracking: the first finger pans, a second one pinches.
    UITouch* first_ = nullptr;
    UITouch* second_ = nullptr;
    CGPoint firstStart_{0, 0};
    CGPoint lastFirst_{0, 0};
    float pinchStartDistance_ = 0;
    double pinchStartScale_ = 0;
    bool panning_ = false;
    bool changeAnnounced_ = false;
};
