#pragma once
// A row of the high scores ("HighScore"): the player's picture, "rank. name"
// (or the unranked forms), the score's text, how far away the score was
// posted, and, for the local game's scores that carry data, a button that
// downloads it for the game. The layout may leave out the disclosure
// indicator and the download button.
#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "OFUserRelationshipIndicator.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFHighScore;

class OFHighScoreCell : public OFTableCellHelper {
    NS_CLASS(OFHighScoreCell, OFTableCellHelper)

    // Miles to kilometres, for players who read distances in kilometres.
    static constexpr double kKilometresPerMile = 1.6093444978925633;

    ~OFHighScoreCell() override;
    void awakeFromNib() override;
    bool hasConstantHeight() const override { return true; }
    void onResourceChanged(NSObject* resource) override;
    void downloadBlobClicked();

    OFImageView* profilePictureView() const { return mProfilePictureView; }
    UILabel* nameLabel() const { return mNameLabel; }
    UILabel* distLabel() const { return mDistLabel; }
    UILabel* scoreLabel() const { return mScoreLabel; }
    UIImageView* disclosureIndicator() const { return mDisclosureIndicator; }
    UIButton* downloadBlobButton() const { return mDownloadBlobButton; }
    OFUserRelationshipIndicator* relationshipIndicator() const { return mRelationshipIndicator; }

private:
    void showGameCenterScore(OFHighScore* score);
    void fitScoreLabelTo(float rightEdge);
    bool mayOfferBlobs();

    Ref<OFImageView> mProfilePictureView;
    Ref<UILabel> mNameLabel;
    Ref<UILabel> mDistLabel;
    Ref<UILabel> mScoreLabel;
    Ref<UIImageView> mDisclosureIndicator;
    Ref<UIButton> mDownloadBlobButton;
    // Shows how the local player stands with the score's player ("setUser:").
    Ref<OFUserRelationshipIndicator> mRelationshipIndicator;
};
