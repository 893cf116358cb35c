/*
 * Shows a map face of latitude and longitude lines, keeps views on the annotations near the
 * screen, and turns touches and the wheel into moves. The shown area is center_ and scale_, in
 * points per radian of longitude; while scale_ is not positive, the region and the conversions are
 * answered from asked_. Moves go through moveTo, which clamps and stores both and refreshes the
 * annotation views. Public changes and gestures wrap it in regionWillChange and regionDidChange,
 * while layout calls it without telling the delegate.
 */
#include "MKMapView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSLog.h"
#include "MKPinAnnotationView.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

// Registered by name, since the accessories' controls reach calloutControlTapped through a
// selector.
NS_IMPLEMENT_CLASS(MKMapView, UIView,
    cls.method("_calloutControlTapped:", &MKMapView::calloutControlTapped);
)

namespace {
constexpr double kPi = MKMercator::kPi;
constexpr double kRad = kPi / 180.0;
// Annotations this far outside the bounds keep their views, so that a pin
// half over the edge still shows.
constexpr float kOnScreenMargin = 40;
// The projected height of the top edge, very nearly pi: the world is as high as it is wide, 2 pi
// in all.
const double kYMax = MKMercator::y(MKMercator::kMaxLatitude);

float distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

bool MKMapView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    // Annotation views and the callout share this layer, so that they can be ordered among
    // themselves and searched by annotationViewAt.
    annotationLayer_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(bounds()); });
    annotationLayer_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    annotationLayer_->setBackgroundColor(nullptr);
    annotationLayer_->setOpaque(false);
    addSubview(annotationLayer_);
    setNeedsLayout();
    return true;
}

bool MKMapView::initWithCoder(NSCoder* coder) {
    if (!UIView::initWithCoder(coder)) return false;
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    annotationLayer_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(bounds()); });
    annotationLayer_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    annotationLayer_->setBackgroundColor(nullptr);
    annotationLayer_->setOpaque(false);
    addSubview(annotationLayer_);
    // Another kind of coder carries none of these keys, and the members keep their initial values.
    if (auto* c = NSCast<UINibCoder>(coder)) {
        const std::string type = c->string("mapType", "standard");
        setMapType(type == "satellite" ? MKMapTypeSatellite : type == "hybrid" ? MKMapTypeHybrid : MKMapTypeStandard);
        scrollEnabled_ = c->flag("scrollEnabled", true);
        zoomEnabled_ = c->flag("zoomEnabled", true);
    }
    setNeedsLayout();
    return true;
}

MKMapView::~MKMapView() {
    // Done while the entries still hold their views: it takes the map off the accessories'
    // targets, as those controls may outlive the map.
    hideCallout();
    for (Entry& e : entries_)
        if (e.view) e.view->setAnnotation(nullptr);
}

void MKMapView::setMapType(MKMapType type) {
    // One face for every type: there are no pictures of the ground here.
    mapType_ = type;
}

// --- the shown area ------------------------------------------------------------

double MKMapView::minScale() const {
    const CGSize s = bounds().size;
    // At the widest zoom the longer side spans the whole world: 480 points over 2 pi is about 76.4
    // points a radian.
    return std::max(s.width, s.height) / (2 * kPi);
}

double MKMapView::maxScale() const {
    const CGSize s = bounds().size;
    // At the closest zoom the shorter side spans kMinimumSpan degrees. The outer max keeps this
    // from falling below minScale, since the two serve as the bounds of std::clamp.
    return std::max(minScale(), std::min(s.width, s.height) / (kMinimumSpan * kRad));
}

// Finds the scale at which the whole region fits. Width and height each ask for one and the
// smaller wins, so the other direction shows more than was asked. The result is 0 while the view
// has no size.
double MKMapView::scaleFor(MKCoordinateRegion r) const {
    const CGSize s = bounds().size;
    if (s.width <= 0 || s.height <= 0) return 0;
    const double lonSpan = std::max(std::abs(r.span.longitudeDelta), kMinimumSpan) * kRad;
    const double latSpan = std::max(std::abs(r.span.latitudeDelta), kMinimumSpan);
    // Mercator stretches latitudes towards the poles, so the height is measured between the
    // projected edges and not taken from the degrees.
    double mercSpan = MKMercator::y(r.center.latitude + latSpan / 2) - MKMercator::y(r.center.latitude - latSpan / 2);
    // A region beyond the projection's limit has no height: centre 89 with span 2 runs from 88 to
    // 90, and both edges clamp to the same y. The smallest span then stands in, which avoids a
    // division by zero.
    if (!(mercSpan > 0)) mercSpan = kMinimumSpan * kRad;
    double scale = std::min(s.width / lonSpan, s.height / mercSpan);
    if (!std::isfinite(scale)) scale = minScale();
    return std::clamp(scale, minScale(), maxScale());
}

// The one place that stores center_ and scale_. Returns whether either changed, and false with
// nothing stored when the view has no size or the scale is zero, negative or not a number. Telling
// the delegate is left to the callers.
bool MKMapView::moveTo(CLLocationCoordinate2D center, double scale) {
    const CGSize s = bounds().size;
    if (s.width <= 0 || s.height <= 0 || !(scale > 0)) return false;
    scale = std::clamp(scale, minScale(), maxScale());
    CLLocationCoordinate2D c;
    c.longitude = MKMercator::wrapLongitude(center.longitude);
    // The top and bottom edges stay inside the projection.
    const double half = s.height / 2 / scale;
    // half is half the view's height in projected units. With half at 1, the centre's y stays
    // within about -2.14 to 2.14; a view as tall as the world is centred on the equator, as the
    // clamp's bounds would otherwise cross.
    const double y = half >= kYMax ? 0 : std::clamp(MKMercator::y(std::isfinite(center.latitude) ? center.latitude : 0),
                                                    -kYMax + half, kYMax - half);
    c.latitude = MKMercator::latitude(y);
    const bool changed = c.latitude != center_.latitude || c.longitude != center_.longitude || scale != scale_;
    // Stored before the views are updated, because pointFor places them by these values.
    center_ = c;
    scale_ = scale;
    if (changed) {
        setNeedsDisplay();
        updateAnnotationViews();
    }
    return changed;
}

MKCoordinateRegion MKMapView::region() const {
    const CGSize s = bounds().size;
    if (scale_ <= 0 || s.width <= 0 || s.height <= 0) return asked_;
    MKCoordinateRegion r;
    r.center = center_;
    r.span.longitudeDelta = s.width / scale_ / kRad;
    const double y = MKMercator::y(center_.latitude);
    // Equal heights on the screen cover fewer degrees further from the equator, so the span is the
    // difference between the two edges, each converted back.
    r.span.latitudeDelta = MKMercator::latitude(y + s.height / 2 / scale_) - MKMercator::latitude(y - s.height / 2 / scale_);
    return r;
}

// Works out the region that would be shown without moving the map. It repeats the centre clamping
// of moveTo, so a change to one needs the same change in the other. A view without a size gives
// the region back as it came.
MKCoordinateRegion MKMapView::regionThatFits(MKCoordinateRegion r) const {
    const CGSize s = bounds().size;
    const double scale = scaleFor(r);
    if (scale <= 0) return r;
    MKCoordinateRegion out;
    out.center.longitude = MKMercator::wrapLongitude(r.center.longitude);
    const double half = s.height / 2 / scale;
    const double y = half >= kYMax ? 0 : std::clamp(MKMercator::y(r.center.latitude), -kYMax + half, kYMax - half);
    out.center.latitude = MKMercator::latitude(y);
    out.span.longitudeDelta = s.width / scale / kRad;
    out.span.latitudeDelta = MKMercator::latitude(y + half) - MKMercator::latitude(y - half);
    return out;
}

void MKMapView::setRegion(MKCoordinateRegion r, bool animated) {
    if (!std::isfinite(r.center.latitude) || !std::isfinite(r.center.longitude) || !std::isfinite(r.span.latitudeDelta) ||
        !std::isfinite(r.span.longitudeDelta)) {
        NSLog("MKMapView: a region that is not a number is ignored");
        return;
    }
    r.center.latitude = std::clamp(r.center.latitude, -90.0, 90.0);
    // A negative span counts by its size, and one larger than the world is cut to the world.
    r.span.latitudeDelta = std::min(std::abs(r.span.latitudeDelta), 180.0);
    r.span.longitudeDelta = std::min(std::abs(r.span.longitudeDelta), 360.0);
    regionWillChange(animated);
    // Kept even when the view has no size and moveTo does nothing, because the first layout starts
    // from it.
    asked_ = r;
    moveTo(r.center, scaleFor(r));
    regionDidChange(animated);
}

void MKMapView::setCenterCoordinate(CLLocationCoordinate2D center, bool animated) {
    if (scale_ <= 0) {
        // With nothing shown yet only the centre is remembered; the asked span stays, and the
        // delegate is not told.
        asked_.center = center;
        return;
    }
    regionWillChange(animated);
    moveTo(center, scale_);
    regionDidChange(animated);
}

CGPoint MKMapView::pointFor(CLLocationCoordinate2D c) const {
    const CGSize s = bounds().size;
    const double scale = scale_ > 0 ? scale_ : scaleFor(asked_);
    const CLLocationCoordinate2D centre = scale_ > 0 ? center_ : asked_.center;
    if (!(scale > 0)) return CGPointMake(0, 0);
    // The difference is wrapped, not the longitudes, so that places across the 180th meridian land
    // on the near side: from centre 179 to -179 is -358, wrapped to 2, a little to the right.
    const double dx = MKMercator::wrapLongitude(c.longitude - centre.longitude) * kRad * scale;
    const double dy = (MKMercator::y(c.latitude) - MKMercator::y(centre.latitude)) * scale;
    // Projected heights grow northwards and the view's y grows downwards, hence the minus.
    return CGPointMake(static_cast<float>(s.width / 2 + dx), static_cast<float>(s.height / 2 - dy));
}

// Undoes pointFor. The point may lie outside the view, which the panning code relies on, and
// nothing is clamped here: a point above the world's edge gives a latitude beyond kMaxLatitude.
CLLocationCoordinate2D MKMapView::coordinateFor(CGPoint p) const {
    const CGSize s = bounds().size;
    const double scale = scale_ > 0 ? scale_ : scaleFor(asked_);
    const CLLocationCoordinate2D centre = scale_ > 0 ? center_ : asked_.center;
    if (!(scale > 0)) return centre;
    CLLocationCoordinate2D c;
    c.longitude = MKMercator::wrapLongitude(centre.longitude + (p.x - s.width / 2) / scale / kRad);
    c.latitude = MKMercator::latitude(MKMercator::y(centre.latitude) - (p.y - s.height / 2) / scale);
    return c;
}

CGPoint MKMapView::convertCoordinateToPointToView(CLLocationCoordinate2D coordinate, const UIView* view) const {
    const CGPoint p = pointFor(coordinate);
    return view == this ? p : convertPointToView(p, view);
}

CLLocationCoordinate2D MKMapView::convertPointToCoordinateFromView(CGPoint point, const UIView* view) const {
    return coordinateFor(view == this ? point : convertPointFromView(point, view));
}

// A factor above 1 comes closer. Without a scale, or with a factor that is not positive, nothing
// happens and the delegate hears nothing.
void MKMapView::zoomBy(double factor, CGPoint anchor) {
    if (scale_ <= 0 || !(factor > 0)) return;
    regionWillChange(false);
    // Read before the scale changes, as it must be the place the user sees under the anchor now.
    const CLLocationCoordinate2D under = coordinateFor(anchor);
    const double scale = std::clamp(scale_ * factor, minScale(), maxScale());
    // The new centre keeps `under` beneath the anchor.
    const CGSize s = bounds().size;
    CLLocationCoordinate2D c;
    c.longitude = under.longitude - (anchor.x - s.width / 2) / scale / kRad;
    c.latitude = MKMercator::latitude(MKMercator::y(under.latitude) + (anchor.y - s.height / 2) / scale);
    // Near the top or bottom of the world moveTo may still shift the centre, and then the place
    // slips from the anchor.
    moveTo(c, scale);
    regionDidChange(false);
}

void MKMapView::regionWillChange(bool animated) {
    if (delegate_) delegate_->mapViewRegionWillChangeAnimated(this, animated);
}

void MKMapView::regionDidChange(bool animated) {
    // Placed before the delegate is called, so that the delegate finds the callout where the new
    // region puts it.
    placeCallout();
    if (delegate_) delegate_->mapViewRegionDidChangeAnimated(this, animated);
}

// --- annotations ------------------------------------------------------------------

MKMapView::Entry* MKMapView::entryFor(const MKAnnotation* annotation) {
    // The result points into entries_ and goes stale as soon as an annotation is added or removed.
    for (Entry& e : entries_)
        if (e.annotation == annotation) return &e;
    return nullptr;
}

void MKMapView::addAnnotation(MKAnnotation* annotation) {
    auto* object = dynamic_cast<NSObject*>(annotation);
    // The map retains annotations as NSObjects, so one that is not an NSObject is ignored, as are
    // null and an annotation already on the map.
    if (!object || entryFor(annotation)) return;
    const CLLocationCoordinate2D c = annotation->coordinate();
    if (!CLLocationCoordinate2DIsValid(c)) {
        NSLog("MKMapView: an annotation at %f, %f is off the earth and not shown", c.latitude, c.longitude);
        return;
    }
    // Added without a view; updateAnnotationViews makes one if the place is near enough to the
    // screen.
    entries_.push_back(Entry{Ref<NSObject>(object), annotation, nullptr});
    updateAnnotationViews();
}

void MKMapView::addAnnotations(const std::vector<MKAnnotation*>& annotations) {
    for (MKAnnotation* a : annotations) addAnnotation(a);
}

void MKMapView::removeAnnotation(MKAnnotation* annotation) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.annotation == annotation; });
    if (it == entries_.end()) return;
    if (selected_ == annotation) deselectAnnotation(annotation, false);
    // The entry may hold the last references, so both objects are held here until enqueue is done
    // with them.
    Ref<NSObject> keep = it->object;
    Ref<MKAnnotationView> view = it->view;
    entries_.erase(it);
    if (view) enqueue(view);
}

void MKMapView::removeAnnotations(const std::vector<MKAnnotation*>& annotations) {
    for (MKAnnotation* a : annotations) removeAnnotation(a);
}

std::vector<MKAnnotation*> MKMapView::annotations() const {
    std::vector<MKAnnotation*> out;
    for (const Entry& e : entries_) out.push_back(e.annotation);
    return out;
}

MKAnnotationView* MKMapView::viewForAnnotation(const MKAnnotation* annotation) const {
    for (const Entry& e : entries_)
        if (e.annotation == annotation) return e.view.get();
    return nullptr;
}

// Takes its own reference, because removing the view from the layer may drop the last other one. A
// view without an identifier is not kept and goes when its references do.
void MKMapView::enqueue(Ref<MKAnnotationView> view) {
    view->removeFromSuperview();
    view->setSelected(false, false);
    view->setAnnotation(nullptr);
    if (!view->reuseIdentifier().empty()) reusable_[view->reuseIdentifier()].push_back(view);
}

MKAnnotationView* MKMapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    Ref<MKAnnotationView> view = it->second.back();
    it->second.pop_back();
    view->prepareForReuse();
    // Once out of the pool the view may have no owner but this local reference; the retain and
    // autorelease carry it over to the caller.
    return static_cast<MKAnnotationView*>(NSAutorelease(NSRetain(view.get())));
}

std::size_t MKMapView::reusableViewCount(const std::string& identifier) const {
    auto it = reusable_.find(identifier);
    return it == reusable_.end() ? 0 : it->second.size();
}

bool MKMapView::isOnScreen(CGPoint p) const {
    const CGSize s = bounds().size;
    return p.x >= -kOnScreenMargin && p.y >= -kOnScreenMargin && p.x <= s.width + kOnScreenMargin &&
           p.y <= s.height + kOnScreenMargin;
}

void MKMapView::updateAnnotationViews() {
    // Without a scale there are no settled places yet; the move that sets one calls this again.
    if (scale_ <= 0) return;
    // Indexes, not iterators: the delegate may add or remove annotations.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        MKAnnotation* a = entries_[i].annotation;
        const CGPoint p = pointFor(a->coordinate());
        if (!isOnScreen(p)) {
            if (entries_[i].view) {
                // Deselected while the entry still has its view, since deselectAnnotation tells
                // both the view and the delegate through it.
                if (selected_ == a) deselectAnnotation(a, false);
                Ref<MKAnnotationView> view = entries_[i].view;
                entries_[i].view = nullptr;
                enqueue(view);
            }
            continue;
        }
        if (!entries_[i].view) {
            // The delegate may remove this annotation while making its view; this reference keeps
            // it alive for the calls below.
            Ref<NSObject> keep = entries_[i].object;
            Ref<MKAnnotationView> view = delegate_ ? delegate_->mapViewViewForAnnotation(this, a) : nullptr;
            if (!view) {
                view = NSMakeAutoreleased<MKPinAnnotationView>(
                    [&](MKPinAnnotationView* v) { return v->initWithAnnotation(a, {}); });
            }
            // Looked up afresh, as the delegate may have changed entries_. An annotation removed
            // meanwhile gets no view.
            Entry* e = entryFor(a);
            if (!e || !view) continue;
            // A view from the pool comes without an annotation, because enqueue cleared it, and
            // the delegate may not have set the new one.
            if (view->annotation() != a) view->setAnnotation(a);
            e->view = view;
            annotationLayer_->addSubview(view);
            // The new view was added on top, so the callout is lifted over it again.
            if (callout_) annotationLayer_->bringSubviewToFront(callout_);
        }
        MKAnnotationView* view = entries_[i].view.get();
        const CGPoint offset = view->centerOffset();
        // The place is rounded to whole points before the offset is added, so a fractional offset
        // is kept as given.
        view->setCenter(CGPointMake(std::round(p.x) + offset.x, std::round(p.y) + offset.y));
    }
}

void MKMapView::selectAnnotation(MKAnnotation* annotation, bool animated) {
    if (selected_ == annotation) return;
    // One annotation is selected at a time. The old one is let go before the new one is checked,
    // so a choice that fails below leaves nothing selected.
    if (selected_) deselectAnnotation(selected_, animated);
    Entry* e = entryFor(annotation);
    // An annotation away from the screen has no view and cannot be selected.
    if (!e || !e->view || !e->view->isEnabled()) return;
    selected_ = annotation;
    // Held across the delegate's call, which may remove the annotation and with it the entry's
    // reference.
    Ref<MKAnnotationView> view = e->view;
    view->setSelected(true, animated);
    annotationLayer_->bringSubviewToFront(view);
    if (view->canShowCallout()) showCallout(view);
    if (delegate_) delegate_->mapViewDidSelectAnnotationView(this, view);
    // A callout over the edge brings the map along until it shows whole.
    if (callout_ && scale_ > 0) {
        const CGRect box = callout_->frame();
        const CGSize s = bounds().size;
        constexpr float kMargin = 4;
        float dx = 0, dy = 0;
        // dx and dy say how far the map's centre must go. A callout whose top is at -10 gives dy =
        // -14: the centre moves 14 points up, the face slides 14 down, and the callout's top ends
        // at 4.
        if (box.origin.y < kMargin) dy = box.origin.y - kMargin;
        if (box.origin.x < kMargin) dx = box.origin.x - kMargin;
        if (box.origin.x + box.size.width > s.width - kMargin) dx = box.origin.x + box.size.width - (s.width - kMargin);
        if (dx != 0 || dy != 0) {
            regionWillChange(animated);
            moveTo(coordinateFor(CGPointMake(s.width / 2 + dx, s.height / 2 + dy)), scale_);
            regionDidChange(animated);
        }
    }
}

void MKMapView::deselectAnnotation(MKAnnotation* annotation, bool animated) {
    if (!annotation || selected_ != annotation) return;
    // Cleared before the delegate is called, so that a call back into this method returns at once.
    selected_ = nullptr;
    hideCallout();
    Entry* e = entryFor(annotation);
    if (!e || !e->view) return;
    Ref<MKAnnotationView> view = e->view;
    view->setSelected(false, animated);
    if (delegate_) delegate_->mapViewDidDeselectAnnotationView(this, view);
}

std::vector<MKAnnotation*> MKMapView::selectedAnnotations() const {
    if (!selected_) return {};
    return {selected_};
}

void MKMapView::showCallout(MKAnnotationView* view) {
    hideCallout();
    callout_ = NSMakeAutoreleased<MKCalloutView>([](MKCalloutView* c) { return c->initWithFrame(CGRectZero); });
    callout_->setContentScaleFactor(contentScaleFactor());
    // Leaves 4 points at either side, the same margin placeCallout keeps: a map 320 wide allows
    // 312.
    callout_->showFor(view, bounds().size.width - 8);
    // The accessories outlive the callout, so hideCallout has to take these targets off again;
    // otherwise a control shown twice would have the target added twice.
    for (UIView* accessory : {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()})
        if (auto* control = dynamic_cast<UIControl*>(accessory))
            control->addTarget(this, sel("_calloutControlTapped:"), UIControlEventTouchUpInside);
    annotationLayer_->addSubview(callout_);
    placeCallout();
}

void MKMapView::hideCallout() {
    if (!callout_) return;
    Ref<MKCalloutView> callout = callout_;
    callout_ = nullptr;
    // The accessories are found through the annotation view, so this comes before showFor(nullptr,
    // 0) makes the callout forget it.
    if (MKAnnotationView* view = callout->annotationView())
        for (UIView* accessory : {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()})
            if (auto* control = dynamic_cast<UIControl*>(accessory))
                control->removeTarget(this, sel("_calloutControlTapped:"), UIControlEventTouchUpInside);
    // Hands the accessories back and clears the unretained pointer to the annotation view, in case
    // something else still holds the callout.
    callout->showFor(nullptr, 0);
    callout->removeFromSuperview();
}

void MKMapView::placeCallout() {
    if (!callout_ || !callout_->annotationView()) return;
    MKAnnotationView* view = callout_->annotationView();
    const CGRect box = view->convertRectToView(view->visibleBounds(), annotationLayer_);
    const CGPoint tip = CGPointMake(box.origin.x + box.size.width / 2 + view->calloutOffset().x,
                                    box.origin.y + view->calloutOffset().y);
    const CGSize size = callout_->bounds().size;
    const float w = bounds().size.width;
    // The callout is centred on the tip and then pushed inside the map: 130 wide with its tip at
    // 30 on a map 320 wide, it would start at -35 and starts at 4. The inner max keeps the bounds
    // in order when the callout is wider than the map.
    const float x = std::clamp(tip.x - size.width / 2, 4.0f, std::max(4.0f, w - 4 - size.width));
    callout_->setFrame(CGRectMake(std::round(x), std::round(tip.y - size.height), size.width, size.height));
    // Given in the callout's own points: with the tip at 30 and the callout starting at 4, the
    // pointer stands at 26, still on the annotation.
    callout_->setPointerX(tip.x - std::round(x));
    annotationLayer_->bringSubviewToFront(callout_);
}

void MKMapView::calloutControlTapped(NSObject* sender) {
    auto* control = dynamic_cast<UIControl*>(sender);
    if (!control || !callout_ || !delegate_) return;
    // Held because the delegate may remove the annotation or close the callout during the call.
    Ref<MKAnnotationView> view = callout_->annotationView();
    if (view) delegate_->mapViewAnnotationViewCalloutAccessoryControlTapped(this, view, control);
}

MKAnnotationView* MKMapView::annotationViewAt(CGPoint p) const {
    const std::vector<Ref<UIView>>& views = annotationLayer_->subviewList();
    // From the last subview to the first, so that of overlapping views the one drawn on top gets
    // the tap.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        // The callout lies in the same layer and is passed over here, as it is no annotation view.
        auto* view = dynamic_cast<MKAnnotationView*>(it->get());
        if (!view || view->isHidden() || !view->isEnabled()) continue;
        if (CGRectContainsPoint(view->convertRectToView(view->visibleBounds(), this), p)) return view;
    }
    return nullptr;
}

// --- the face ---------------------------------------------------------------------

void MKMapView::faceColor(float rgba[4]) {
    // A pale tint of the palette's bright green.
    const float c[4] = {0.894f, 0.937f, 0.902f, 1};
    std::copy(c, c + 4, rgba);
}
void MKMapView::lineColor(float rgba[4]) {
    const float c[4] = {0.627f, 0.780f, 0.671f, 1};
    std::copy(c, c + 4, rgba);
}
void MKMapView::majorLineColor(float rgba[4]) {
    // The palette's middle green: the equator, the prime and the 180th meridians.
    const float c[4] = {0.235f, 0.431f, 0.318f, 1};
    std::copy(c, c + 4, rgba);
}

double MKMapView::graticuleStep() const {
    const CGSize s = bounds().size;
    if (scale_ <= 0 || s.width <= 0) return 30;
    // Lines at least 60 points apart across the width.
    const double wanted = 60 / scale_ / kRad;
    // In degrees and rising, since the loop takes the first step that is wide enough. At 1000
    // points a radian, 60 points are 0.06 radian or 3.44 degrees, so the step is 5; when even 30
    // is too narrow, 30 is used.
    static const double steps[] = {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,
                                   0.2,    0.5,    1,      2,     5,     10,    15,   30};
    for (double step : steps)
        if (step >= wanted) return step;
    return 30;
}

void MKMapView::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGSize s = bounds().size;
    float face[4], minor[4], major[4];
    faceColor(face);
    lineColor(minor);
    majorLineColor(major);
    CGContextSetRGBFillColor(c, face[0], face[1], face[2], face[3]);
    CGContextFillRect(c, bounds());
    // Without a scale there is nowhere to put lines, and the plain face is all that shows.
    if (scale_ <= 0) return;
    const double step = graticuleStep();
    // A thin line sits on a row or column of pixels, so that it is crisp.
    auto crisp = [](float v) { return std::floor(v) + 0.5f; };
    auto stroke = [&](bool isMajor, float x0, float y0, float x1, float y1) {
        const float* col = isMajor ? major : minor;
        CGContextSetRGBStrokeColor(c, col[0], col[1], col[2], col[3]);
        CGContextSetLineWidth(c, isMajor ? 2 : 1);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, x0, y0);
        CGContextAddLineToPoint(c, x1, y1);
        CGContextStrokePath(c);
    };
    // Lines of latitude, by whole multiples of the step so that they do not drift.
    const CLLocationCoordinate2D top = coordinateFor(CGPointMake(0, 0));
    const CLLocationCoordinate2D bottom = coordinateFor(CGPointMake(0, s.height));
    // Starts at the first multiple inside the view: a bottom of 12.3 with step 5 gives ceil(2.46)
    // = 3, the line at 15.
    for (long k = static_cast<long>(std::ceil(bottom.latitude / step)); k * step <= top.latitude; ++k) {
        const double lat = k * step;
        // pointFor clamps latitudes beyond the limit, so their lines would all pile up on the edge
        // of the world.
        if (std::abs(lat) > MKMercator::kMaxLatitude) continue;
        const float y = pointFor(CLLocationCoordinate2D{lat, center_.longitude}).y;
        // k is 0 at the equator, the one major line of latitude. It is two points wide, so it goes
        // without the half-point shift of the thin lines.
        stroke(k == 0, 0, k == 0 ? y : crisp(y), s.width, k == 0 ? y : crisp(y));
    }
    // Meridians, counted from the centre's unwrapped longitude so that the
    // 180th meridian is drawn wherever it falls.
    const double half = s.width / 2 / scale_ / kRad;
    const double west = center_.longitude - half, east = center_.longitude + half;
    // The number of steps from the prime meridian to the 180th: 36 when the step is 5.
    const long every180 = std::lround(180 / step);
    for (long k = static_cast<long>(std::ceil(west / step)); k * step <= east; ++k) {
        // Worked out here because pointFor wraps the difference: a line exactly 180 degrees east
        // of the centre would be sent to the west side.
        const float x = static_cast<float>(s.width / 2 + (k * step - center_.longitude) * kRad * scale_);
        // With step 5 every 36th line is major: -180, 0, 180 and so on. The small tolerance takes
        // up the rounding in 180 / step.
        const bool isMajor = every180 > 0 && std::abs(180 / step - every180) < 1e-9 && k % every180 == 0;
        stroke(isMajor, isMajor ? x : crisp(x), 0, isMajor ? x : crisp(x), s.height);
    }
}

void MKMapView::layoutSubviews() {
    const CGSize s = bounds().size;
    // Without a size there is no scale to work out; a later layout does it.
    if (s.width <= 0 || s.height <= 0) return;
    annotationLayer_->setFrame(bounds());
    if (scale_ <= 0) {
        // The first size: the region asked for so far.
        moveTo(asked_.center, scaleFor(asked_));
    } else {
        // A new size brings new zoom limits and edges, so the present centre and scale go through
        // the clamps again.
        moveTo(center_, scale_);
        // moveTo does this only when the centre or scale changed, but a new size shifts the places
        // on the screen even when both stay, as they are measured from the middle.
        updateAnnotationViews();
    }
    placeCallout();
    setNeedsDisplay();
    // Told once, at the first layout that has both a size and a window.
    if (!loaded_ && window()) {
        loaded_ = true;
        if (delegate_) delegate_->mapViewDidFinishLoadingMap(this);
    }
}

// --- touches ----------------------------------------------------------------------

void MKMapView::touchesBegan(UITouchSet* touches, UIEvent*) {
    for (UITouch* t : touches->allObjects()) {
        // Two fingers are followed at most. The first one down leads the gesture, a second counts
        // while zooming is enabled, and further ones are ignored.
        if (!first_) {
            first_ = t;
            firstStart_ = lastFirst_ = t->locationInView(this);
            panning_ = false;
            changeAnnounced_ = false;
        } else if (!second_ && zoomEnabled_) {
            second_ = t;
            pinchStartDistance_ = distance(first_->locationInView(this), t->locationInView(this));
            pinchStartScale_ = scale_;
            // changeAnnounced_ pairs one regionWillChange with one regionDidChange for the whole
            // gesture, so a pinch that follows a drag does not announce itself again.
            if (!changeAnnounced_) {
                changeAnnounced_ = true;
                regionWillChange(false);
            }
        }
    }
}

void MKMapView::touchesMoved(UITouchSet* touches, UIEvent*) {
    if (!first_ || scale_ <= 0) return;
    const bool mine = touches->containsObject(first_) || (second_ && touches->containsObject(second_));
    if (!mine) return;
    if (second_) {
        // Pinch: the scale follows the fingers' spread, about their middle.
        const CGPoint a = first_->locationInView(this), b = second_->locationInView(this);
        const float d = distance(a, b);
        // Fingers less than a point apart give no usable ratio, and a start distance of 0 would
        // divide by zero.
        if (pinchStartDistance_ < 1 || d < 1) return;
        const CGPoint mid = CGPointMake((a.x + b.x) / 2, (a.y + b.y) / 2);
        const CLLocationCoordinate2D under = coordinateFor(mid);
        // Measured from the start of the pinch and not from the last move, so that rounding and
        // limits do not add up: fingers 100 apart that spread to 150 give 1.5 times the starting
        // scale.
        const double scale = std::clamp(pinchStartScale_ * d / pinchStartDistance_, minScale(), maxScale());
        const CGSize s = bounds().size;
        CLLocationCoordinate2D c;
        c.longitude = under.longitude - (mid.x - s.width / 2) / scale / kRad;
        c.latitude = MKMercator::latitude(MKMercator::y(under.latitude) + (mid.y - s.height / 2) / scale);
        moveTo(c, scale);
        // Marks the gesture as a move, so that lifting the fingers is not taken for a tap.
        panning_ = true;
        // Kept up to date so that the map does not jump when the second finger lifts and the first
        // moves on.
        lastFirst_ = a;
        return;
    }
    const CGPoint p = first_->locationInView(this);
    if (!panning_) {
        // Small movements stay a possible tap until the finger has gone kDragThreshold from where
        // it came down.
        if (!scrollEnabled_ || distance(p, firstStart_) < kDragThreshold) return;
        panning_ = true;
        if (!changeAnnounced_) {
            changeAnnounced_ = true;
            regionWillChange(false);
        }
    }
    // The face follows the finger: the point that was under it stays under it.
    const CGSize s = bounds().size;
    // A finger that went 10 points right makes the place 10 points left of the middle the new
    // centre.
    const CLLocationCoordinate2D c = coordinateFor(CGPointMake(s.width / 2 - (p.x - lastFirst_.x), s.height / 2 - (p.y - lastFirst_.y)));
    moveTo(c, scale_);
    // regionDidChange, which also places the callout, comes only at the end of the gesture, so the
    // callout is moved along here.
    placeCallout();
    lastFirst_ = p;
}

void MKMapView::touchesEnded(UITouchSet* touches, UIEvent*) {
    if (second_ && touches->containsObject(second_)) {
        second_ = nullptr;
        // A drag goes on from where the first finger is now, not from where it was at the last
        // pinch step.
        if (first_) lastFirst_ = first_->locationInView(this);
    }
    // The gesture ends with the first finger, even if the second is still down.
    if (!first_ || !touches->containsObject(first_)) return;
    const CGPoint p = first_->locationInView(this);
    first_ = nullptr;
    second_ = nullptr;
    if (panning_ || changeAnnounced_) {
        // Both flags are cleared before the delegate hears of the end, so that it finds no gesture
        // under way.
        panning_ = false;
        changeAnnounced_ = false;
        regionDidChange(false);
        return;
    }
    // A tap: the annotation under it, else nothing selected; a tap on the
    // callout itself keeps it.
    if (MKAnnotationView* view = annotationViewAt(p)) {
        selectAnnotation(view->annotation(), true);
    } else if (!(callout_ && CGRectContainsPoint(callout_->frame(), p))) {
        if (selected_) deselectAnnotation(selected_, true);
    }
}

// Ends the gesture as touchesEnded does, but selects and deselects nothing.
void MKMapView::touchesCancelled(UITouchSet* touches, UIEvent*) {
    if (second_ && touches->containsObject(second_)) second_ = nullptr;
    if (!first_ || !touches->containsObject(first_)) return;
    first_ = nullptr;
    second_ = nullptr;
    // One flag is enough to test: panning_ is set only once the change has been announced.
    if (changeAnnounced_) {
        changeAnnounced_ = false;
        panning_ = false;
        regionDidChange(false);
    }
}

// Each notch multiplies the scale by the same factor, so as many notches back restore it unless a
// limit was met on the way. Returns whether the turn was used.
bool MKMapView::wheelTurned(float, float dyNotches, CGPoint at) {
    if (!zoomEnabled_ || scale_ <= 0 || dyNotches == 0) return false;
    // Turned away from the player (up): closer.
    zoomBy(std::pow(static_cast<double>(kWheelZoom), -dyNotches), at);
    return true;
}
