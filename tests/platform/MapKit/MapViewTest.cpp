// The map view stand-in on the real view layer: the projection both ways
// (across the 180th meridian too), the region's limits, panning and zooming
// with their delegate calls, annotation views kept for reuse, callouts and
// their accessory button, and the graticule as the compositor draws it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "MapKit/MKMapView.h"
#include "MapKit/MKPinAnnotationView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"

namespace {

// The simplest annotation: its fields are public and returned as they are, so a test sets its
// place and texts directly.
class Place : public NSObject, public MKAnnotation {
    NS_CLASS(Place, NSObject)
public:
    // The new object belongs to the autorelease pool, so a pool must be open; the tests keep the
    // result in a Ref for as long as they use it.
    static Place* at(double lat, double lng, const std::string& title = "", const std::string& subtitle = "") {
        Place* p = NSCreate<Place>();
        p->c = {lat, lng};
        p->t = title;
        p->s = subtitle;
        return p;
    }
    CLLocationCoordinate2D coordinate() const override { return c; }
    std::string title() const override { return t; }
    std::string subtitle() const override { return s; }
    CLLocationCoordinate2D c;
    std::string t, s;
};

// Counts what the map tells; hands out pins under one identifier, reused when it can.
struct Recorder : MKMapViewDelegate {
    void mapViewRegionWillChangeAnimated(MKMapView*, bool) override { ++willChange; }
    void mapViewRegionDidChangeAnimated(MKMapView*, bool) override { ++didChange; }
    void mapViewDidFinishLoadingMap(MKMapView*) override { ++loaded; }
    MKAnnotationView* mapViewViewForAnnotation(MKMapView* map, MKAnnotation* a) override {
        // Asking for a kept view first is what makes the made and reused counts tell whether the
        // map recycles views.
        MKAnnotationView* v = map->dequeueReusableAnnotationViewWithIdentifier("Pin");
        if (v) {
            ++reused;
            // Only the annotation changes on a reused view. The callout flag and accessory button
            // set when the pin was made stay with it.
            v->setAnnotation(a);
            return v;
        }
        ++made;
        auto* pin = NSMakeAutoreleased<MKPinAnnotationView>([&](MKPinAnnotationView* p) { return p->initWithAnnotation(a, "Pin"); });
        pin->setCanShowCallout(true);
        pin->setRightCalloutAccessoryView(UIButton::buttonWithType(UIButtonTypeDetailDisclosure));
        return pin;
    }
    void mapViewAnnotationViewCalloutAccessoryControlTapped(MKMapView*, MKAnnotationView* v, UIControl* c) override {
        // Stored without a retain and compared by address; the test keeps the places and views
        // alive.
        tapped.push_back(v->annotation());
        controls.push_back(c);
    }
    int willChange = 0, didChange = 0, loaded = 0, made = 0, reused = 0;
    std::vector<MKAnnotation*> tapped;
    std::vector<UIControl*> controls;
};

// A map filling the landscape screen as the player holds it.
class MapOnScreen {
public:
    explicit MapOnScreen(UITestDriver& driver) : driver_(driver) {
        window_ = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window_->makeKeyAndVisible();
        auto* landscape = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        // The view is 480 by 320 in a 320 by 480 window. Sharing the window's middle, it covers
        // the window exactly after the quarter turn: map point (x, y) lands at (320 - y, x), so
        // (0, 0) goes to the top right corner (320, 0).
        landscape->setCenter(CGPointMake(160, 240));
        landscape->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window_->addSubview(landscape);
        map_ = NSMakeAutoreleased<MKMapView>([](MKMapView* m) { return m->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        // Set before the map joins the window, so that the first layout, done in settle() below,
        // is counted in loaded.
        map_->setDelegate(&recorder);
        landscape->addSubview(map_);
        driver_.settle();
    }
    ~MapOnScreen() {
        // The recorder dies with this object, but the pool was opened earlier and drains later, so
        // the map can outlive it. Without this line the map would keep a dangling delegate.
        map_->setDelegate(nullptr);
        window_->setHidden(true);
        UIWindow::resignKeyWindow();
    }
    MKMapView* map() const { return map_.get(); }
    Recorder recorder;

private:
    UITestDriver& driver_;
    Ref<UIWindow> window_;
    Ref<MKMapView> map_;
};

// The centre in degrees, then the full height and width of the region, not the distance from the
// centre to an edge.
MKCoordinateRegion regionAt(double lat, double lng, double dLat, double dLng) {
    return MKCoordinateRegionMake(CLLocationCoordinate2DMake(lat, lng), MKCoordinateSpanMake(dLat, dLng));
}

}  // namespace

NS_IMPLEMENT_CLASS(Place, NSObject)

TEST(MKMapView, ProjectsBothWaysAcrossTheDateLine) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    MapOnScreen screen(driver);
    MKMapView* map = screen.map();
    EXPECT_EQ(screen.recorder.loaded, 1) << "told once the face is first laid out";
    struct Case {
        double lat, lng, dLat, dLng;
    };
    // The set covers the equator, both hemispheres, a centre just on either side of 180 degrees,
    // and a high latitude where Mercator stretches most.
    const Case regions[] = {{0, 0, 10, 15}, {51.5, -0.1, 0.5, 0.5}, {-33.9, 151.2, 2, 3}, {10, 179.5, 4, 6},
                            {-5, -179.9, 1, 1}, {70, 20, 5, 30}};
    for (const Case& r : regions) {
        SCOPED_TRACE(testing::Message() << "region at " << r.lat << "," << r.lng);
        map->setRegion(regionAt(r.lat, r.lng, r.dLat, r.dLng));
        // Read back because the map widens a region to its own shape; the checks below use what is
        // shown, not what was asked.
        const MKCoordinateRegion shown = map->region();
        const CGPoint centre = map->convertCoordinateToPointToView(shown.center, map);
        EXPECT_NEAR(centre.x, 240, 0.01);
        EXPECT_NEAR(centre.y, 160, 0.01);
        // Two opposite corners and two uneven points, one with a fraction, so that rounding to
        // whole points would show up.
        for (CGPoint p : {CGPointMake(0, 0), CGPointMake(480, 320), CGPointMake(13, 301), CGPointMake(470.5f, 2)}) {
            const CLLocationCoordinate2D c = map->convertPointToCoordinateFromView(p, map);
            // The range is half open: the 180th meridian has one name, -180, and a longitude is
            // brought back into it after crossing.
            EXPECT_GE(c.longitude, -180);
            EXPECT_LT(c.longitude, 180);
            const CGPoint back = map->convertCoordinateToPointToView(c, map);
            EXPECT_NEAR(back.x, p.x, 0.01);
            EXPECT_NEAR(back.y, p.y, 0.01);
        }
        // East of the centre is right of it, north is up, whichever side of 180 degrees.
        const CGPoint east = map->convertCoordinateToPointToView(
            CLLocationCoordinate2DMake(shown.center.latitude, shown.center.longitude + shown.span.longitudeDelta / 4), map);
        const CGPoint north = map->convertCoordinateToPointToView(
            CLLocationCoordinate2DMake(shown.center.latitude + shown.span.latitudeDelta / 4, shown.center.longitude), map);
        // Longitude is linear across the map, so a quarter of the span is a quarter of 480 points,
        // 120. Near the date line the longitude passed in runs beyond 180, about 181 for the
        // region at 179.5, and must still land to the right.
        EXPECT_NEAR(east.x, 240 + 120, 0.05);
        // y grows downward. Latitude is not linear in this projection, so only the direction is
        // checked.
        EXPECT_LT(north.y, 160);
    }
    // Across the date line: 179.5 E in the middle, 179.5 W a degree to its east.
    map->setRegion(regionAt(0, 179.5, 4, 4));
    // 178.5 and -179.5 lie one degree to either side of the centre, so their distances from x =
    // 240 must match. Taken as plain numbers they are 358 degrees apart.
    const CGPoint west = map->convertCoordinateToPointToView(CLLocationCoordinate2DMake(0, 178.5), map);
    const CGPoint east = map->convertCoordinateToPointToView(CLLocationCoordinate2DMake(0, -179.5), map);
    EXPECT_NEAR(east.x - 240, 240 - west.x, 0.01);
    EXPECT_GT(east.x, 240);
    const CLLocationCoordinate2D right = map->convertPointToCoordinateFromView(CGPointMake(east.x, 160), map);
    EXPECT_NEAR(right.longitude, -179.5, 1e-6);
    // Mercator: a degree of latitude is longer on screen far north than at the equator.
    map->setRegion(regionAt(0, 0, 160, 200));
    // Both differences cover ten degrees of latitude, and their ratio does not depend on the
    // scale, so the span the map chose for this region does not matter.
    const float nearEquator = map->convertCoordinateToPointToView(CLLocationCoordinate2DMake(0, 0), map).y -
                              map->convertCoordinateToPointToView(CLLocationCoordinate2DMake(10, 0), map).y;
    const float farNorth = map->convertCoordinateToPointToView(CLLocationCoordinate2DMake(60, 0), map).y -
                           map->convertCoordinateToPointToView(CLLocationCoordinate2DMake(70, 0), map).y;
    // (ln tan 80 - ln tan 75) / ln tan 50 in degrees of the half angle: 2.385.
    EXPECT_NEAR(farNorth / nearEquator, 2.385, 0.01);
}

TEST(MKMapView, KeepsTheRegionWithinItsLimits) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    MapOnScreen screen(driver);
    MKMapView* map = screen.map();
    struct Case {
        const char* what;
        MKCoordinateRegion asked;
    };
    // The cases go past each limit in turn: the shape of the view, the width of the world, the top
    // and bottom of the projection, the smallest span and the range of longitudes.
    const Case cases[] = {
        {"a square region is fitted, covering what was asked", regionAt(40, -3, 2, 2)},
        {"a wide one too", regionAt(-20, 100, 1, 30)},
        {"the whole world and more", regionAt(0, 0, 400, 900)},
        {"a region at the pole", regionAt(89, 10, 4, 4)},
        {"a region below the south edge", regionAt(-88, -60, 20, 20)},
        {"a region too small to show", regionAt(10, 10, 0, 0)},
        {"a longitude past 180", regionAt(0, 540.5, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set as animated, yet the region is read straight after, so it must already hold its
        // final value.
        map->setRegion(c.asked, true);
        const MKCoordinateRegion r = map->region();
        // The edges are measured through the projection at the middle column, so the test sees the
        // latitudes on screen and not just the reported span.
        const double north = map->convertPointToCoordinateFromView(CGPointMake(240, 0), map).latitude;
        const double south = map->convertPointToCoordinateFromView(CGPointMake(240, 320), map).latitude;
        EXPECT_LE(north, MKMercator::kMaxLatitude + 1e-6);
        EXPECT_GE(south, -MKMercator::kMaxLatitude - 1e-6);
        EXPECT_LE(r.span.longitudeDelta, 360 + 1e-9);
        // The smaller of the two spans is checked, since for a region of zero size the limit has
        // to hold on both sides.
        EXPECT_GE(std::min(r.span.longitudeDelta, r.span.latitudeDelta), MKMapView::kMinimumSpan * 0.99);
        EXPECT_GE(r.center.longitude, -180);
        EXPECT_LT(r.center.longitude, 180);
        // Asking what would fit has to agree with what setRegion did with the same request.
        EXPECT_EQ(map->regionThatFits(c.asked).span.longitudeDelta, r.span.longitudeDelta);
    }
    // Fitted within the bounds: one side shows what was asked, the other at least that.
    map->setRegion(regionAt(40, -3, 2, 2));
    MKCoordinateRegion r = map->region();
    EXPECT_NEAR(r.span.latitudeDelta, 2, 1e-3);
    // The height decides here. At 40 degrees north a degree of latitude is about 1.3 times as long
    // on screen as one of longitude, so 2 degrees over 320 points make about 2 * 1.3 * 1.5 = 3.9
    // degrees over 480.
    EXPECT_GT(r.span.longitudeDelta, 2);
    EXPECT_NEAR(r.center.latitude, 40, 1e-9);
    map->setRegion(regionAt(0, 540.5, 2, 2));
    // 540.5 less two full turns of 360 is -179.5.
    EXPECT_NEAR(map->region().center.longitude, -179.5, 1e-9);
    map->setRegion(regionAt(89, 10, 4, 4));
    EXPECT_LT(map->region().center.latitude, 89) << "moved down so that the top stays on the projection";
    EXPECT_EQ(screen.recorder.willChange, screen.recorder.didChange);
    // Seven cases in the loop and three regions set after it. Each setRegion reports once, even
    // when the map had to adjust the request.
    EXPECT_EQ(screen.recorder.didChange, 10);
}

TEST(MKMapView, PansWithADragAndZoomsWithTheWheelAboutThePointer) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    MapOnScreen screen(driver);
    MKMapView* map = screen.map();
    map->setRegion(regionAt(0, 0, 10, 10));
    // Setting the region above has already been reported, so the counts below are taken as
    // differences from here.
    const int before = screen.recorder.didChange;
    const MKCoordinateRegion start = map->region();
    // Degrees of longitude per point, about 15 / 480 = 0.031, turn drag distances into expected
    // longitudes.
    const double perPoint = start.span.longitudeDelta / 480;
    // Dragged 100 points to the left: the face follows the finger, the map looks further east.
    driver.drag(CGPointMake(300, 160), CGPointMake(200, 160));
    driver.settle();
    // The tolerance is half a point, as the drag is delivered in screen positions.
    EXPECT_NEAR(map->region().center.longitude, 100 * perPoint, perPoint * 0.5);
    EXPECT_NEAR(map->region().center.latitude, 0, 1e-6);
    EXPECT_EQ(screen.recorder.didChange - before, 1) << "one change for the whole drag";
    EXPECT_EQ(screen.recorder.willChange, screen.recorder.didChange);

    // A wheel notch up zooms in by 1.25, keeping the place under the pointer.
    const CGPoint pointer = CGPointMake(120, 80);
    // Taken before the wheel turns, so that the same place can be looked up again at the new
    // scale. The pointer is off the centre; at the centre any zoom would keep its place.
    const CLLocationCoordinate2D under = map->convertPointToCoordinateFromView(pointer, map);
    const double span = map->region().span.longitudeDelta;
    driver.wheel(pointer, 0, -1);
    EXPECT_NEAR(map->region().span.longitudeDelta, span / 1.25, span * 1e-6);
    const CGPoint still = map->convertCoordinateToPointToView(under, map);
    EXPECT_NEAR(still.x, pointer.x, 0.01);
    EXPECT_NEAR(still.y, pointer.y, 0.01);
    driver.wheel(pointer, 0, 2);
    // Two notches out from the zoomed span: span / 1.25 * 1.25 * 1.25 is span * 1.25.
    EXPECT_NEAR(map->region().span.longitudeDelta, span * 1.25, span * 1e-6);
    // One for the drag and one for each wheel call; the call with two notches is a single change.
    EXPECT_EQ(screen.recorder.didChange - before, 3);

    // Panned over the date line, the longitude wraps.
    map->setRegion(regionAt(0, 179, 10, 10));
    const double per = map->region().span.longitudeDelta / 480;
    driver.drag(CGPointMake(400, 160), CGPointMake(100, 160));
    // 300 points are about 9.4 degrees here, so the centre goes from 179 to 188.4, which is -171.6
    // once wrapped.
    EXPECT_NEAR(map->region().center.longitude, 179 + 300 * per - 360, per);
}

TEST(MKMapView, KeepsViewsOfAnnotationsOffScreenForReuse) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    MapOnScreen screen(driver);
    MKMapView* map = screen.map();
    map->setRegion(regionAt(0, 0, 10, 10));
    // Ten degrees of latitude over 320 points make the map about 15 degrees wide, so longitudes 1
    // and 3 are in view and 60 is far outside.
    Ref<Place> a = Place::at(1, 1), b = Place::at(-2, 3), far = Place::at(0, 60);
    map->addAnnotations({a.get(), b.get(), far.get()});
    EXPECT_EQ(screen.recorder.made, 2) << "no view for the one off screen";
    ASSERT_TRUE(map->viewForAnnotation(a.get()));
    EXPECT_FALSE(map->viewForAnnotation(far.get()));
    // A pin's tip stands on its point.
    MKAnnotationView* pinA = map->viewForAnnotation(a.get());
    const CGPoint at = map->convertCoordinateToPointToView(a->coordinate(), map);
    // The bottom edge of the frame is the tip. Views sit on whole points, hence the rounding of
    // the projected position.
    EXPECT_NEAR(pinA->frame().origin.y + pinA->frame().size.height, std::round(at.y), 0.5);
    EXPECT_NEAR(pinA->center().x, std::round(at.x), 0.5);

    // Over to 60 degrees east: both views wait for reuse and the far one takes one of them.
    map->setRegion(regionAt(0, 60, 10, 10));
    EXPECT_EQ(screen.recorder.made, 2);
    EXPECT_EQ(screen.recorder.reused, 1);
    // Two views came off the screen and one was taken for the far place, which leaves one waiting.
    EXPECT_EQ(map->reusableViewCount("Pin"), 1u);
    ASSERT_TRUE(map->viewForAnnotation(far.get()));
    // The view showed another place before, so its annotation must have been replaced.
    EXPECT_EQ(map->viewForAnnotation(far.get())->annotation(), far.get());
    // Removing it gives its view back too.
    map->removeAnnotation(far.get());
    EXPECT_EQ(map->reusableViewCount("Pin"), 2u);
    EXPECT_EQ(map->annotations().size(), 2u);
    map->setRegion(regionAt(0, 0, 10, 10));
    EXPECT_EQ(screen.recorder.made, 2);
    // One reuse for the far place and two for the first pair on coming back. No third pin was
    // made, because the removed place had handed its view back.
    EXPECT_EQ(screen.recorder.reused, 3);
    EXPECT_EQ(map->reusableViewCount("Pin"), 0u);
    // A place off the earth is refused.
    Ref<Place> bad = Place::at(95, 0);
    map->addAnnotation(bad.get());
    // Latitude 95 is beyond the pole, so the list still holds just the first two places.
    EXPECT_EQ(map->annotations().size(), 2u);
}

TEST(MKMapView, ATappedPinShowsItsCalloutWhoseButtonReachesTheDelegate) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    MapOnScreen screen(driver);
    MKMapView* map = screen.map();
    map->setRegion(regionAt(0, 0, 10, 10));
    // In the middle of the map, which leaves room for the callout above the pin.
    Ref<Place> a = Place::at(0, 0, "Ann [2.5 miles]", "Rank in area 3. 4,200 m");
    Ref<Place> b = Place::at(-3, -4, "Bo");
    map->addAnnotations({a.get(), b.get()});
    driver.settle();
    MKAnnotationView* pin = map->viewForAnnotation(a.get());
    ASSERT_TRUE(pin);
    driver.tap(pin);
    ASSERT_EQ(map->selectedAnnotations(), std::vector<MKAnnotation*>{a.get()});
    MKCalloutView* callout = map->calloutView();
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->titleLabel()->text(), "Ann [2.5 miles]");
    EXPECT_EQ(callout->subtitleLabel()->text(), "Rank in area 3. 4,200 m");
    // The callout stands over the pin, its pointer on the pin's middle.
    const CGRect box = callout->frame();
    // y grows downward, so the callout's bottom edge has to be at or above the pin's top; half a
    // point allows for rounding.
    EXPECT_LE(box.origin.y + box.size.height, pin->frame().origin.y + 0.5f);
    EXPECT_NEAR(box.origin.x + callout->pointerX(), pin->center().x, 0.5);
    driver.settle();
    // The accessory is handed back as a general view; the cast confirms it is the button the
    // recorder made for this pin.
    auto* button = dynamic_cast<UIButton*>(pin->rightCalloutAccessoryView());
    ASSERT_TRUE(button);
    ASSERT_TRUE(UITestDriver::isShown(button));
    driver.tap(button);
    ASSERT_EQ(screen.recorder.tapped.size(), 1u);
    EXPECT_EQ(screen.recorder.tapped[0], a.get());
    EXPECT_EQ(screen.recorder.controls[0], button);
    // Another pin takes the selection; a tap on the bare map clears it.
    driver.tap(map->viewForAnnotation(b.get()));
    EXPECT_EQ(map->selectedAnnotations(), std::vector<MKAnnotation*>{b.get()});
    EXPECT_EQ(map->calloutView()->titleLabel()->text(), "Bo");
    // This place was made without a subtitle, so the label has to be hidden and not merely blank.
    EXPECT_TRUE(map->calloutView()->subtitleLabel()->isHidden());
    // Up and to the right of the middle, away from both pins and from the callout over the
    // left-hand one.
    driver.tapAt(CGPointMake(400, 40));
    EXPECT_TRUE(map->selectedAnnotations().empty());
    EXPECT_FALSE(map->calloutView());
    // A tap is no change of region.
    EXPECT_EQ(screen.recorder.didChange, 1);
    // The old callout's button reaches no one any more.
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The button object still exists after its callout closed, so the event is sent to it
    // directly; the count must stay at one.
    EXPECT_EQ(screen.recorder.tapped.size(), 1u);
    // A pin by the top edge: the map moves down until its callout shows whole.
    Ref<Place> top = Place::at(4.2, 6, "By the corner, with a title long enough to reach the edge");
    // At 32 points a degree this pin stands near (432, 26). There is too little room above it for
    // a callout, and the long title would run past the right edge at 480.
    map->addAnnotation(top.get());
    driver.tap(map->viewForAnnotation(top.get()));
    ASSERT_TRUE(map->calloutView());
    const CGRect shown = map->calloutView()->frame();
    EXPECT_GE(shown.origin.y, 0);
    EXPECT_GE(shown.origin.x, 0);
    EXPECT_LE(shown.origin.x + shown.size.width, 480);
    // Making room for the callout is a real change of region and is reported once.
    EXPECT_EQ(screen.recorder.didChange, 2);
    // The box is shifted sideways to stay on screen, so its middle is no longer over the pin; the
    // pointer has to make up the difference.
    EXPECT_NEAR(map->calloutView()->frame().origin.x + map->calloutView()->pointerX(),
                map->viewForAnnotation(top.get())->center().x, 0.5);
}

TEST(MKMapView, DrawsTheGraticuleInThePalette) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    MapOnScreen screen(driver);
    MKMapView* map = screen.map();
    // 48 degrees across 480 points: a line every 10 degrees, the equator and
    // the prime meridian through the middle.
    map->setRegion(regionAt(0, 0, 1, 48));
    EXPECT_EQ(map->graticuleStep(), 10);
    driver.settle();
    ASSERT_TRUE(driver.screenshot(""));
    float face[4], line[4], major[4];
    MKMapView::faceColor(face);
    MKMapView::lineColor(line);
    MKMapView::majorLineColor(major);
    // The palette is in fractions of one and the pixels run to 255. A difference below 12 in each
    // channel absorbs rounding and blending in the drawing.
    auto is = [](UITestDriver::Pixel p, const float c[4]) {
        return std::abs(p.r - c[0] * 255) < 12 && std::abs(p.g - c[1] * 255) < 12 && std::abs(p.b - c[2] * 255) < 12;
    };
    auto text = [](UITestDriver::Pixel p) {
        return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
    };
    const int tenDegrees = 100;  // points
    struct Probe {
        const char* what;
        int x, y;
        const float* colour;
    };
    // Each probe on a line keeps clear of the lines crossing it: the one on the prime meridian is
    // at y = 50, since the parallel 10 degrees north runs near y = 60. The last two sit in the
    // open, at 5 east and 5 north, and at 15 west and 5.5 south.
    const Probe probes[] = {
        {"the equator", 50, 160, major},
        {"the prime meridian", 240, 50, major},
        {"10 degrees east", 240 + tenDegrees, 50, line},
        {"20 degrees west", 240 - 2 * tenDegrees, 250, line},
        {"between the lines", 240 + tenDegrees / 2, 160 - tenDegrees / 2, face},
        {"between the lines, south-west", 240 - tenDegrees * 3 / 2, 160 + tenDegrees / 2 + 5, face},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(is(driver.screenshotPixel(p.x, p.y), p.colour)) << p.what << ": " << text(driver.screenshotPixel(p.x, p.y));
    // Across the date line the 180th meridian is drawn strong too.
    map->setRegion(regionAt(0, 175, 1, 48));
    driver.settle();
    // The region has changed, so a new picture is taken before more pixels are probed.
    ASSERT_TRUE(driver.screenshot(""));
    // With 175 in the middle, the 180th meridian is 5 degrees or 50 points to the right, at x =
    // 290, and 170 is at x = 190.
    EXPECT_TRUE(is(driver.screenshotPixel(240 + tenDegrees / 2, 50), major)) << text(driver.screenshotPixel(290, 50));
    EXPECT_TRUE(is(driver.screenshotPixel(240 - tenDegrees / 2, 50), line)) << text(driver.screenshotPixel(190, 50));
}
