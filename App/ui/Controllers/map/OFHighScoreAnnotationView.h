#pragma once
// A pin of the high-score map: the player's picture, 30 x 30 points, centred
// on the place, with the rank badge over its top right corner; its callout
// shows the picture again at the left and a disclosure button at the right
// that opens the player's profile.
#include "Foundation/Ref.h"
#include "MapKit/MKAnnotationView.h"
#include "OFImageView.h"

class OFHighScoreAnnotation;

class OFHighScoreAnnotationView : public MKAnnotationView {
    NS_CLASS(OFHighScoreAnnotationView, MKAnnotationView)

    static constexpr float kPictureSize = 30;

    bool initWithAnnotation(MKAnnotation* annotation, const std::string& reuseIdentifier) override;
    ~OFHighScoreAnnotationView() override;

    // Shows this pin's player and badge (a reused view takes another pin).
    void setHighScoreAnnotation(OFHighScoreAnnotation* annotation);
    void setSelected(bool selected, bool animated) override { MKAnnotationView::setSelected(selected, animated); }

    OFImageView* profilePictureView() const { return profilePictureView_.get(); }
    OFImageView* mapImageView() const { return mapImageView_.get(); }

private:
    Ref<OFImageView> profilePictureView_;
    Ref<OFImageView> mapImageView_;
};
