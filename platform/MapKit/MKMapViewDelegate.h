#pragma once
// What a map view tells its delegate; every method is optional (empty here).
class MKMapView;
class MKAnnotation;
class MKAnnotationView;
class UIControl;

class MKMapViewDelegate {
public:
    virtual ~MKMapViewDelegate() = default;
    // Before and after the shown region changes (a drag tells once, when the finger lifts).
    virtual void mapViewRegionWillChangeAnimated(MKMapView*, bool animated) { (void)animated; }
    virtual void mapViewRegionDidChangeAnimated(MKMapView*, bool animated) { (void)animated; }
    // The map face is drawn for the first time (after the first layout).
    virtual void mapViewDidFinishLoadingMap(MKMapView*) {}
    // The view for an annotation coming on screen; nullptr: a red pin.
    virtual MKAnnotationView* mapViewViewForAnnotation(MKMapView*, MKAnnotation*) { return nullptr; }
    virtual void mapViewDidSelectAnnotationView(MKMapView*, MKAnnotationView*) {}
    virtual void mapViewDidDeselectAnnotationView(MKMapView*, MKAnnotationView*) {}
    // A control among a callout's accessory views was tapped.
    virtual void mapViewAnnotationViewCalloutAccessoryControlTapped(MKMapView*, MKAnnotationView*, UIControl*) {}
};
