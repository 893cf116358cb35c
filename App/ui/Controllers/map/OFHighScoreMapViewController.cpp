/*
 * Loads one leaderboard's scores for an area, turns them into pins and watches the map to tell
 * when another load is worth offering. getScores, findMe and _clickedRefresh all go through
 * doIndexAction, whose reply comes back by selector to loadAnnotationsFromHighScores or
 * loadFailed. A successful load ends by recording the area in view with setBoundaryCoordinates,
 * and determineIfResetShouldShow measures later map changes against that record. mReceivedScores
 * keeps the map's callbacks out of this while a request is open. setLeaderboard has to come before
 * a request, which sends mLeaderboardId.
 */
#include "OFHighScoreMapViewController.h"

#include <algorithm>
#include <cmath>

#include "CoreLocation/CLLocation.h"
#include "MapKit/MKCalloutView.h"
#include "Foundation/NSString.h"
#include "OFHighScoreAnnotationView.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFLeaderboardService.h"
#include "OFLogging.h"
#include "OFPaginatedSeries.h"
#include "OFProfileController.h"
#include "OFTableReplyForwarder.h"
#include "OFUser.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

// The two reply selectors have other names than the methods they run. doIndexAction looks them up
// by these strings, so a string changed here must change there too.
NS_IMPLEMENT_CLASS(OFHighScoreMapViewController, OFViewController,
    cls.field("mapView", &OFHighScoreMapViewController::mMapView);
    cls.field("refreshButton", &OFHighScoreMapViewController::mRefreshButton);
    cls.method("setLeaderboard:", &OFHighScoreMapViewController::setLeaderboard);
    cls.method("getScores", &OFHighScoreMapViewController::getScores);
    cls.method("findMe", &OFHighScoreMapViewController::findMe);
    cls.method("_clickedRefresh", &OFHighScoreMapViewController::_clickedRefresh);
    cls.method("_onDataLoadedWrapper:", &OFHighScoreMapViewController::loadAnnotationsFromHighScores);
    cls.method("_onDataFailedLoading:", &OFHighScoreMapViewController::loadFailed);
)

namespace {
constexpr double kMilesPerMetre = OFHighScoreAnnotation::kMilesPerMetre;

// CLLocation measures in metres; the radius sent to the service and the distances kept here are in
// miles.
double milesBetween(CLLocationCoordinate2D a, CLLocationCoordinate2D b) {
    return CLLocation::distanceBetween(a, b) * kMilesPerMetre;
}

// The bounds are inclusive, so the poles and the 180th meridian pass, while a latitude of 91 or a
// NaN does not.
bool isPlace(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90 &&
           longitude >= -180 && longitude <= 180;
}
}  // namespace

// The forwarder is cut first, so that a reply still on its way cannot reach a screen that is gone.
// The map may be held elsewhere and outlive the screen, so it must lose both the pins and its
// pointer to this delegate.
OFHighScoreMapViewController::~OFHighScoreMapViewController() {
    if (mReply) mReply->detach();
    removePins();
    if (mMapView) mMapView->setDelegate(nullptr);
}

// Takes off only the pins listed in mAnnotations and leaves the list itself as it is. It must
// therefore run before the list is emptied, or the old pins could no longer be found and would
// stay on the map.
void OFHighScoreMapViewController::removePins() {
    if (!mMapView || !mAnnotations) return;
    std::vector<MKAnnotation*> pins;
    for (NSObject* o : *mAnnotations)
        if (auto* a = dynamic_cast<OFHighScoreAnnotation*>(o)) pins.push_back(a);
    mMapView->removeAnnotations(pins);
}

void OFHighScoreMapViewController::viewDidLoad() {
    OFViewController::viewDidLoad();
    mFindMeButton = OFDefaultButton::greenButton(CGRectMake(0, 0, 100, 10));
    mFindMeButton->titleLabel()->setFont(UIFont::fontWithName("Helvetica-Bold", 13));
    mFindMeButton->setTitle("Find Me", UIControlStateNormal);
    mFindMeButton->addTarget(this, sel("findMe"), UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(NSMakeAutoreleased<UIBarButtonItem>(
        [&](UIBarButtonItem* item) { return item->initWithCustomView(mFindMeButton); }));
    setTitle("Near Me");
    if (mMapView) {
        mMapView->setMapType(MKMapTypeStandard);
        mMapView->setDelegate(this);
    }
    if (mRefreshButton) {
        mRefreshButton->setEnabled(false);
        mRefreshButton->setHidden(true);
        // The button moves from its first parent to the map, so that it lies over the map's
        // content; its frame then counts from the map's origin.
        Ref<OFDefaultButton> keep = mRefreshButton;
        mRefreshButton->removeFromSuperview();
        if (mMapView) mMapView->addSubview(mRefreshButton);
    }
    mLocationOfUser = VuzoVedev::getUserLocation();
    // No area has been loaded yet, so map changes must not offer a refresh before the first reply.
    mReceivedScores = false;
    mZoomToLocation = true;
}

// Anything but an NSString is ignored and the former leaderboard stays. The player's pin is made
// anew without a score, so no score of another leaderboard is carried over; the next load that
// holds the player's own score fills it.
void OFHighScoreMapViewController::setLeaderboard(NSObject* leaderboardId) {
    auto* id = dynamic_cast<NSString*>(leaderboardId);
    if (!id) return;
    mLeaderboardId = id->string();
    mLeaderboardInfo = OFLeaderboardService::getLeaderboardDetails(mLeaderboardId);
    mAnnotationForUser = NSMakeAutoreleased<OFHighScoreAnnotation>(
        [&](OFHighScoreAnnotation* a) { return a->initWithHighScore(nullptr, mLeaderboardInfo); });
}

// With no location given, mLocationOfCenter is null until the reply, where the first score with a
// valid place supplies it.
void OFHighScoreMapViewController::getScores() { doIndexAction(nullptr, kFirstRadius, "location"); }

void OFHighScoreMapViewController::findMe() {
    // Where the player is now: the player may have moved since the screen opened.
    if (CLLocation* now = VuzoVedev::getUserLocation()) mLocationOfUser = now;
    // A fitted load clears this flag, so it has to be set again for the map to go back to the
    // player. A refresh does not set it and so leaves the view where it was moved.
    mZoomToLocation = true;
    doIndexAction(mLocationOfUser, kFirstRadius, "location");
}

// Starts every load of this screen. The location may be null. Detaching the former forwarder means
// that only the newest request is heard; otherwise a slow reply for an earlier area could replace
// the pins of a later one.
void OFHighScoreMapViewController::doIndexAction(CLLocation* location, int radius, const std::string& userMapMode) {
    mLocationOfCenter = location;
    if (mRefreshButton) {
        mRefreshButton->setEnabled(false);
        mRefreshButton->setHidden(true);
    }
    showLoadingScreen();
    // Replies come through a forwarder the screen cuts loose when it goes.
    if (mReply) mReply->detach();
    mReply = OFTableReplyForwarder::forwarderTo(this);
    OFHighScoreService::getHighScoresFromLocation(
        location, radius, 1, mLeaderboardId, userMapMode,
        OFInvocation::invocationForTarget(mReply, sel("_onDataLoadedWrapper:")),
        OFInvocation::invocationForTarget(mReply, sel("_onDataFailedLoading:")));
    // Until an answer sets this again, map changes do not reach determineIfResetShouldShow, so the
    // button hidden above stays hidden during the load.
    mReceivedScores = false;
}

void OFHighScoreMapViewController::loadFailed(NSObject*) {
    hideLoadingScreen();
    // The pins of the last load stay, and the map's next change may offer the refresh again.
    mReceivedScores = true;
}

// The reply may be a paginated series or a bare array. Anything else counts as no scores: the old
// pins still go and the loading screen still closes. The collected pointers do not own the scores,
// so the reply must live until the method ends.
void OFHighScoreMapViewController::loadAnnotationsFromHighScores(NSObject* reply) {
    std::vector<OFHighScore*> scores;
    NSArray* list = nullptr;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(reply)) list = series->objects();
    if (!list) list = dynamic_cast<NSArray*>(reply);
    if (list)
        for (NSObject* o : *list)
            if (auto* s = dynamic_cast<OFHighScore*>(o)) scores.push_back(s);

    // 1. The old pins go.
    removePins();
    if (!mAnnotations) mAnnotations = NSMutableArray::arrayWithCapacity(10);
    mAnnotations->removeAllObjects();

    // 2. A pin for each placed score; the player's own score goes on the player's pin.
    const std::string me = VuzoVedev::lastLoggedInUserId();
    bool first = true;
    for (OFHighScore* score : scores) {
        // A place off the globe is skipped before it can become the centre or stretch the fitted
        // span.
        if (!isPlace(score->latitude, score->longitude)) {
            OFLog(kOFLogRankDeveloperWarning, "High score map: a score placed at %f, %f is off the earth and left out",
                  score->latitude, score->longitude);
            continue;
        }
        // Only a load begun without a location needs this. The centre serves the fit below when
        // the player's pin has no coordinate.
        if (!mLocationOfCenter && first) mLocationOfCenter = CLLocation::locationWithLatitude(score->latitude, score->longitude);
        first = false;
        OFHighScoreAnnotation* pin = nullptr;
        // The test for an empty id matters when nobody is logged in: without it, a score whose
        // user has an empty id would pass for the player's own.
        if (score->user && !me.empty() && score->user->resourceId() == me) {
            if (!mAnnotationForUser)
                mAnnotationForUser = NSMakeAutoreleased<OFHighScoreAnnotation>(
                    [&](OFHighScoreAnnotation* a) { return a->initWithHighScore(nullptr, mLeaderboardInfo); });
            mAnnotationForUser->setScore(score, true);
            pin = mAnnotationForUser;
            // A second score of the player's goes to the same pin, which must stand in the list
            // only once.
            if (mAnnotations->containsObject(pin)) continue;
        } else {
            pin = NSMakeAutoreleased<OFHighScoreAnnotation>(
                [&](OFHighScoreAnnotation* a) { return a->initWithHighScore(score, mLeaderboardInfo); });
        }
        if (pin) mAnnotations->addObject(pin);
    }

    // 3. Onto the map.
    for (NSObject* o : *mAnnotations) {
        // This method fills mAnnotations, and only with OFHighScoreAnnotation objects; the
        // unchecked casts here and below depend on that.
        auto* pin = static_cast<OFHighScoreAnnotation*>(o);
        if (pin->hasCoordinate() && mMapView) mMapView->addAnnotation(pin);
    }

    // 4. Fitted to the scores about the player's pin: differences are signed
    // (scores north and south of the equator, or east and west of a
    // meridian, both count in full) and longitudes wrap at 180 degrees.
    if (mZoomToLocation && mMapView) {
        // The player's pin comes first as centre, then the location asked for or taken from the
        // first score. With neither, no score had a valid place and there is nothing to fit.
        CLLocationCoordinate2D centre{};
        if (mAnnotationForUser && mAnnotationForUser->hasCoordinate())
            centre = mAnnotationForUser->coordinate();
        else if (mLocationOfCenter)
            centre = mLocationOfCenter->coordinate();
        double latDiff = 0, lngDiff = 0;
        for (NSObject* o : *mAnnotations) {
            auto* pin = static_cast<OFHighScoreAnnotation*>(o);
            if (!pin->hasCoordinate()) continue;
            latDiff = std::max(latDiff, std::abs(pin->coordinate().latitude - centre.latitude));
            // Wrapping gives the short way round: from a centre at 179 to a pin at -179 the plain
            // difference is -358, which wraps to 2 degrees.
            lngDiff = std::max(lngDiff, std::abs(MKMercator::wrapLongitude(pin->coordinate().longitude - centre.longitude)));
        }
        // Room round the farthest scores, so that the outer pins' pictures
        // and rank badges show whole rather than cut by the edge: a fifth
        // more, or more still where the map is short (the phone's), so that
        // their centres stand a pin's reach in from each edge.
        const CGSize size = mMapView->bounds().size;
        // Turns the farthest distance from the centre into a whole span, hence the factor 2. At an
        // extent of 320 points the room is 320 / 252, about 1.27, so a difference of 2 degrees
        // gives about 5.08. At 480 points it is about 1.17, and kFitMargin wins with 4.801. The
        // test against 4 * kPinReach keeps the divisor well above zero on a tiny map. A difference
        // of 0, as with a single pin at the centre, gets half a degree instead of an almost empty
        // span.
        auto fitted = [](double diff, double extent) {
            const double room = extent > 4 * kPinReach ? extent / (extent - 2 * kPinReach) : kFitMargin;
            return diff == 0 ? 0.5 : 2 * diff * std::max(kFitMargin, room) + 0.001;
        };
        MKCoordinateSpan span;
        span.latitudeDelta = fitted(latDiff, size.height);
        span.longitudeDelta = fitted(lngDiff, size.width);
        mMapView->setRegion(MKCoordinateRegionMake(centre, span), true);
        mDontShowit = 3;
        mZoomToLocation = false;
    }
    raisePlayersPin();

    // 5. The area now loaded.
    setBoundaryCoordinates();
    hideLoadingScreen();
    if (mRefreshButton) {
        mRefreshButton->setEnabled(false);
        mRefreshButton->setHidden(true);
    }
    // Set after the boundary is recorded, because from here on the map's callbacks compare the
    // view with it.
    mReceivedScores = true;
}

// Records the view as the loaded area and replaces mLocationOfCenter, whatever location was asked
// for, with the middle of the map.
void OFHighScoreMapViewController::setBoundaryCoordinates() {
    if (!mMapView) return;
    const MKCoordinateRegion r = mMapView->region();
    const CLLocationCoordinate2D c = r.center;
    // Longitudes are wrapped, so a centre at 179 with a span of 4 gives an east edge of -179 and a
    // west edge of 177. West being greater than east is the mark of an area across the 180th
    // meridian.
    mBoundaryCoordNE = {c.latitude + r.span.latitudeDelta / 2,
                        MKMercator::wrapLongitude(c.longitude + r.span.longitudeDelta / 2)};
    mBoundaryCoordSW = {c.latitude - r.span.latitudeDelta / 2,
                        MKMercator::wrapLongitude(c.longitude - r.span.longitudeDelta / 2)};
    mLocationOfCenter = CLLocation::locationWithLatitude(c.latitude, c.longitude);
    // The shorter way from the centre to an edge, in miles. At the equator a span of 2 degrees by
    // 4 gives about 69 miles up and 138 sideways, so 69 is kept. It sets both how far the map may
    // move before a refresh is offered and the radius of that refresh.
    mSmallestBoarderDistance = std::min(milesBetween(c, {mBoundaryCoordNE.latitude, c.longitude}),
                                        milesBetween(c, {c.latitude, mBoundaryCoordNE.longitude}));
}

// Tests the map's present centre against the recorded area, not the whole view. A centre exactly
// on an edge counts as outside.
bool OFHighScoreMapViewController::isNewCoordinateInsideView() const {
    if (!mMapView) return true;
    const CLLocationCoordinate2D c = mMapView->region().center;
    if (!(mBoundaryCoordSW.latitude < c.latitude && c.latitude < mBoundaryCoordNE.latitude)) return false;
    // With west at 177 and east at -179, a centre at 179 is inside by the second test and one at 0
    // fails both.
    if (mBoundaryCoordSW.longitude > mBoundaryCoordNE.longitude)  // across the 180th meridian
        return c.longitude < mBoundaryCoordNE.longitude || c.longitude > mBoundaryCoordSW.longitude;
    return mBoundaryCoordSW.longitude < c.longitude && c.longitude < mBoundaryCoordNE.longitude;
}

void OFHighScoreMapViewController::determineIfResetShouldShow() {
    if (!mMapView) return;
    const MKCoordinateRegion r = mMapView->region();
    const CLLocationCoordinate2D c = r.center;
    // Half the diagonal of the view, in miles, to be compared with the loaded area's
    // centre-to-corner distance.
    const double viewRadius =
        milesBetween(c, {c.latitude + r.span.latitudeDelta / 2, c.longitude + r.span.longitudeDelta / 2});
    // Stays true when the centre has left the loaded area, however large the view is. The limit of
    // 1000 miles applies only while the centre is still inside.
    bool wanted = true;
    if (isNewCoordinateInsideView()) {
        if (viewRadius >= 1000) {
            wanted = false;
        } else {
            const CLLocationCoordinate2D loaded = mLocationOfCenter ? mLocationOfCenter->coordinate() : c;
            const double moved = milesBetween(loaded, c);
            const double toCorner = milesBetween(loaded, mBoundaryCoordNE);
            // Three reasons to load again: moved most of the way to the nearest edge, zoomed well
            // in, or zoomed well out. With 100 miles to the nearest edge and 150 to the corner,
            // they begin past 90 miles moved, below a view radius of 100 and above one of 225.
            wanted = moved > 0.9 * mSmallestBoarderDistance || 1.5 * viewRadius < toCorner || viewRadius > 1.5 * toCorner;
        }
    }
    // Every call that leaves the button hidden counts down, wanted or not. From 3, three calls
    // bring it to 0 and the fourth may show the button. The count can fall below zero, which still
    // reads as used up.
    if (wanted && mDontShowit < 1) {
        if (mRefreshButton) {
            mRefreshButton->setEnabled(true);
            mRefreshButton->setHidden(false);
        }
    } else {
        --mDontShowit;
        if (mRefreshButton) {
            mRefreshButton->setEnabled(false);
            mRefreshButton->setHidden(true);
        }
    }
}

void OFHighScoreMapViewController::_clickedRefresh() {
    if (!mMapView) return;
    // Must come before the request, which takes its centre and radius from the values recorded
    // here.
    setBoundaryCoordinates();
    const CGSize size = mMapView->bounds().size;
    auto inView = [&](CGPoint p) { return p.x > 0 && p.y > 0 && p.x <= size.width && p.y <= size.height; };
    const bool hasPin = mAnnotationForUser && mAnnotationForUser->hasCoordinate();
    // The mode is "location" if the player's location is in view and the pin stands on it,
    // otherwise "score" if the pin is in view, and "no" in the remaining cases, among them a pin
    // without a coordinate.
    std::string mode = "no";
    if (hasPin) {
        const CLLocationCoordinate2D pin = mAnnotationForUser->coordinate();
        const CGPoint pinPoint = mMapView->convertCoordinateToPointToView(pin, mMapView);
        bool samePlace = false;
        bool locationShown = false;
        if (mLocationOfUser) {
            const CLLocationCoordinate2D me = mLocationOfUser->coordinate();
            // Coordinates are doubles, so equality is taken within a millionth of a degree, about
            // 11 centimetres of latitude.
            samePlace = std::abs(me.latitude - pin.latitude) < 0.000001 && std::abs(me.longitude - pin.longitude) < 0.000001;
            locationShown = inView(mMapView->convertCoordinateToPointToView(me, mMapView));
        }
        if (locationShown && samePlace)
            mode = "location";
        else if (inView(pinPoint))
            mode = "score";
    }
    // A quarter more than the way to the nearest edge, in whole miles: 69 gives 86. Close in, 0.3
    // would round to 0, so the radius is held to at least 1.
    const int radius = std::max(1, static_cast<int>(std::lround(mSmallestBoarderDistance * 1.25)));
    doIndexAction(mLocationOfCenter, radius, mode);
}

// The player's own score gives the player's pin, whichever score that pin holds, and null if there
// is none. Others are matched by id and not by pointer, so a score object from another reply still
// finds its pin.
OFHighScoreAnnotation* OFHighScoreMapViewController::getAnnotationForHighScore(OFHighScore* score) const {
    if (!score) return nullptr;
    if (score->user && score->user->resourceId() == VuzoVedev::lastLoggedInUserId()) return mAnnotationForUser;
    if (!mAnnotations) return nullptr;
    for (NSObject* o : *mAnnotations) {
        auto* pin = static_cast<OFHighScoreAnnotation*>(o);
        if (pin->highScore() && pin->highScore()->resourceId() == score->resourceId()) return pin;
    }
    return nullptr;
}

MKAnnotationView* OFHighScoreMapViewController::getAnnotationView(MKAnnotation* annotation) {
    auto* pin = dynamic_cast<OFHighScoreAnnotation*>(annotation);
    if (mMapView)
        if (auto* view = dynamic_cast<OFHighScoreAnnotationView*>(
                mMapView->dequeueReusableAnnotationViewWithIdentifier(kReuseIdentifier))) {
            // A reused view still carries the picture and badge of its former pin, so it has to be
            // given the new one before it is returned.
            view->setHighScoreAnnotation(pin);
            return view;
        }
    return NSMakeAutoreleased<OFHighScoreAnnotationView>(
        [&](OFHighScoreAnnotationView* v) { return v->initWithAnnotation(annotation, kReuseIdentifier); });
}

MKAnnotationView* OFHighScoreMapViewController::mapViewViewForAnnotation(MKMapView*, MKAnnotation* annotation) {
    return getAnnotationView(annotation);
}

void OFHighScoreMapViewController::mapViewRegionDidChangeAnimated(MKMapView*, bool) {
    raisePlayersPin();
    if (mReceivedScores) determineIfResetShouldShow();
}

// Pins come to the map in the scores' order, each over those before it; the
// player's own is brought over the others (an open callout stays on top), so
// that a crowd of better scores about the player never hides it.
void OFHighScoreMapViewController::raisePlayersPin() {
    if (!mMapView || !mAnnotationForUser) return;
    UIView* pin = mMapView->viewForAnnotation(mAnnotationForUser);
    // Until the map has made a view for the pin and put it in a layer, there is nothing to raise.
    UIView* layer = pin ? pin->superview() : nullptr;
    if (!layer) return;
    layer->bringSubviewToFront(pin);
    if (MKCalloutView* callout = mMapView->calloutView())
        if (callout->superview() == layer) layer->bringSubviewToFront(callout);
}

// Goes through the same check as a region change, so it too can use up one of the mDontShowit
// counts.
void OFHighScoreMapViewController::mapViewDidFinishLoadingMap(MKMapView*) {
    if (mReceivedScores) determineIfResetShouldShow();
}

void OFHighScoreMapViewController::mapViewAnnotationViewCalloutAccessoryControlTapped(MKMapView*, MKAnnotationView* view,
                                                                                      UIControl* control) {
    if (!dynamic_cast<UIButton*>(control) || !view) return;
    auto* pin = dynamic_cast<OFHighScoreAnnotation*>(view->annotation());
    // The player's pin can be on hand before it has a score, so the score and its user are both
    // checked before a profile opens.
    if (pin && pin->highScore() && pin->highScore()->user) OFProfileController::showProfileForUser(pin->highScore()->user);
}
