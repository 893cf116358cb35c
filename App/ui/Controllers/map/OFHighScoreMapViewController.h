#pragma once
// The high-score map ("Near Me"): the located scores of one leaderboard as
// pins round the player. The first load and "Find Me" fit the map to the
// scores that came; after a pan or zoom far enough from the area loaded, the
// refresh button offers the scores of the area in view (hidden for the
// first three map changes after a fitted load). A callout's button opens
// that player's profile.
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "MapKit/MKMapView.h"
#include "OFDefaultButton.h"
#include "OFHighScoreAnnotation.h"
#include "OFLeaderboard_Sync.h"
#include "OFViewController.h"

class CLLocation;
class OFTableReplyForwarder;

class OFHighScoreMapViewController : public OFViewController, public MKMapViewDelegate {
    NS_CLASS(OFHighScoreMapViewController, OFViewController)

    static constexpr int kFirstRadius = 100;  // miles
    static constexpr double kFitMargin = 1.2;
    // Points from a pin's place to the far side of its picture or its rank badge.
    static constexpr double kPinReach = 34;
    static constexpr const char* kReuseIdentifier = "HighScoreAnnotationView";

    ~OFHighScoreMapViewController() override;

    // --- outlets and state ------------------------------------------------------------
    MKMapView* mapView() const { return mMapView.get(); }
    void setMapView(MKMapView* map) { mMapView = map; }
    OFDefaultButton* refreshButton() const { return mRefreshButton.get(); }
    void setRefreshButton(OFDefaultButton* button) { mRefreshButton = button; }
    OFDefaultButton* findMeButton() const { return mFindMeButton.get(); }
    CLLocation* locationOfUser() const { return mLocationOfUser.get(); }
    CLLocation* locationOfCenter() const { return mLocationOfCenter.get(); }
    OFLeaderboard_Sync* leaderboardInfo() const { return mLeaderboardInfo.get(); }
    const std::string& leaderboardId() const { return mLeaderboardId; }
    OFHighScoreAnnotation* annotationForUser() const { return mAnnotationForUser.get(); }
    NSMutableArray* annotations() const { return mAnnotations.get(); }
    bool receivedScores() const { return mReceivedScores; }
    int dontShowit() const { return mDontShowit; }
    double smallestBoarderDistance() const { return mSmallestBoarderDistance; }
    CLLocationCoordinate2D boundaryCoordNE() const { return mBoundaryCoordNE; }
    CLLocationCoordinate2D boundaryCoordSW() const { return mBoundaryCoordSW; }

    // --- what the opener and the buttons call -----------------------------------------
    void setLeaderboard(NSObject* leaderboardId);
    void getScores();
    void findMe();
    void doIndexAction(CLLocation* location, int radius, const std::string& userMapMode);
    void _clickedRefresh();
    void rankVisibleAnnotations() {}

    // --- replies ------------------------------------------------------------------------
    void loadAnnotationsFromHighScores(NSObject* scores);
    // The request failed: the loading screen goes, the pins stay, and the
    // refresh button may come back.
    void loadFailed(NSObject* reply);

    // --- the loaded area --------------------------------------------------------------
    void setBoundaryCoordinates();
    bool isNewCoordinateInsideView() const;
    void determineIfResetShouldShow();
    void raisePlayersPin();
    OFHighScoreAnnotation* getAnnotationForHighScore(OFHighScore* score) const;
    MKAnnotationView* getAnnotationView(MKAnnotation* annotation);

    void viewDidLoad() override;

    // --- the map's delegate ---------------------------------------------------------------
    MKAnnotationView* mapViewViewForAnnotation(MKMapView*, MKAnnotation* annotation) override;
    void mapViewRegionDidChangeAnimated(MKMapView*, bool animated) override;
    void mapViewDidFinishLoadingMap(MKMapView*) override;
    void mapViewAnnotationViewCalloutAccessoryControlTapped(MKMapView*, MKAnnotationView* view,
                                                            UIControl* control) override;

private:
    void removePins();

    Ref<MKMapView> mMapView;
    Ref<OFDefaultButton> mRefreshButton;
    Ref<OFDefaultButton> mFindMeButton;
    Ref<OFDefaultButton> mCloseButton;
    Ref<CLLocation> mLocationOfUser;
    Ref<CLLocation> mLocationOfCenter;
    Ref<OFLeaderboard_Sync> mLeaderboardInfo;
    std::string mLeaderboardId;
    Ref<OFHighScoreAnnotation> mAnnotationForUser;
    Ref<NSMutableArray> mAnnotations;
    Ref<OFTableReplyForwarder> mReply;
    bool mReceivedScores = false;
    bool mZoomToLocation = true;
    double mSmallestBoarderDistance = 0;
    CLLocationCoordinate2D mBoundaryCoordNE;
    CLLocationCoordinate2D mBoundaryCoordSW;
    int mDontShowit = 0;
};
