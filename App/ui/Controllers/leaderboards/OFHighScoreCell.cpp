/*
 * Turns one high score into a row. onResourceChanged sends a score with a Game Center id to
 * showGameCenterScore, which fills the row and turns its touches off. Other scores get their texts
 * by online state and rank, then the download button, then the widths and heights that depend on
 * what is shown. Rows are reused, so touches, texts and positions are set again for each score. A
 * tap on the download button is passed to the owning list, which fetches the score's data.
 */
#include "OFHighScoreCell.h"

#include <cstdio>
#include <string>

#include "OFGameProfilePageInfo.h"
#include "OFHighScore.h"
#include "OFHighScoreController.h"
#include "Foundation/NSLog.h"
#include "OFUser.h"
#include "OFUserRelationshipIndicator.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFHighScoreCell, OFTableCellHelper,
    cls.field("profilePictureView", &OFHighScoreCell::mProfilePictureView);
    cls.field("nameLabel", &OFHighScoreCell::mNameLabel);
    cls.field("distLabel", &OFHighScoreCell::mDistLabel);
    cls.field("scoreLabel", &OFHighScoreCell::mScoreLabel);
    cls.field("disclosureIndicator", &OFHighScoreCell::mDisclosureIndicator);
    cls.field("downloadBlobButton", &OFHighScoreCell::mDownloadBlobButton);
    cls.field("relationshipIndicator", &OFHighScoreCell::mRelationshipIndicator);
    cls.method("downloadBlobClicked", &OFHighScoreCell::downloadBlobClicked);
)

namespace {
std::string rankAndName(int rank, const std::string& name) {
    // Rank 3 and the name Ann give "3. Ann".
    return std::to_string(rank) + ". " + name;
}
}  // namespace

OFHighScoreCell::~OFHighScoreCell() = default;

void OFHighScoreCell::awakeFromNib() {
    // Offline there is nothing to open from a row.
    if (!VuzoVedev::isOnline()) setSelectionStyle(UITableViewCellSelectionStyleNone);
    OFTableCellHelper::awakeFromNib();
}

// Widens or narrows the score label so that it ends 10 points short of rightEdge. With the edge at
// 280 and the label starting at 200, the width becomes 70; a label that already has that width
// gets no new frame.
void OFHighScoreCell::fitScoreLabelTo(float rightEdge) {
    if (!mScoreLabel) return;
    CGRect frame = mScoreLabel->frame();
    const float width = rightEdge - 10 - frame.origin.x;
    if (frame.size.width == width) return;
    frame.size.width = width;
    mScoreLabel->setFrame(frame);
}

bool OFHighScoreCell::mayOfferBlobs() {
    if (!mDisclosureIndicator || !mDownloadBlobButton) return false;
    // Only the game that made a score can read its data.
    auto* list = dynamic_cast<OFHighScoreController*>(owningTable());
    // A list with no game profile set counts as the local game's. Otherwise both profiles must
    // have the same id, and an unknown local profile means no button.
    if (!list || !list->gameProfileInfo()) return true;
    OFGameProfilePageInfo* local = VuzoVedev::localGameProfileInfo();
    return local && list->gameProfileInfo()->resourceId() == local->resourceId();
}

void OFHighScoreCell::showGameCenterScore(OFHighScore* score) {
    if (mProfilePictureView) mProfilePictureView->useGameCenterProfilePicture();
    // Game Center's player names come with its scores; there is no later lookup here.
    if (mNameLabel)
        mNameLabel->setText(score->gameCenterName.empty() ? std::string("Loading...")
                                                          : rankAndName(score->rank, score->gameCenterName));
    if (mScoreLabel) mScoreLabel->setText(score->displayText());
    if (mDistLabel) {
        mDistLabel->setText("");
        mDistLabel->setHidden(true);
    }
    const float height = frame().size.height;
    if (mNameLabel) {
        CGRect f = mNameLabel->frame();
        f.origin.y = (height - f.size.height) * 0.5f;
        mNameLabel->setFrame(f);
    }
    if (mDisclosureIndicator) mDisclosureIndicator->setHidden(true);
    if (mDownloadBlobButton) mDownloadBlobButton->setHidden(true);
    if (mRelationshipIndicator) mRelationshipIndicator->setHidden(true);
    if (mDisclosureIndicator) fitScoreLabelTo(mDisclosureIndicator->frame().origin.x);
    // These scores open nothing, so the row takes no touches; onResourceChanged turns them on
    // again when the row is reused for another kind of score.
    setUserInteractionEnabled(false);
}

void OFHighScoreCell::onResourceChanged(NSObject* resource) {
    auto* score = dynamic_cast<OFHighScore*>(resource);
    if (!score) return;
    if (!score->gameCenterId.empty()) {
        showGameCenterScore(score);
        return;
    }
    setUserInteractionEnabled(true);
    if (mProfilePictureView) mProfilePictureView->useProfilePictureFromUser(score->user);
    const std::string userName = score->user ? score->user->name() : std::string();
    std::string name, shown, distance;
    if (VuzoVedev::isOnline()) {
        // A rank of -1 means no exact place: a nonzero score then gets its toHighRankText form,
        // and a score of 0 reads "Not Ranked".
        if (score->rank != -1) {
            name = rankAndName(score->rank, userName);
            shown = score->displayText();
        } else if (score->score != 0) {
            name = score->toHighRankText() + " " + userName;
            shown = score->displayText();
        } else {
            name = userName;
            shown = "Not Ranked";
        }
        if (score->distance != 0) {
            const bool miles = VuzoVedev::userDistanceUnit() == 2;
            char text[64];
            // The distance is held in miles, and unit 2 shows it as it is; any other unit converts
            // it, so 2.0 miles reads "3.22 kms away".
            std::snprintf(text, sizeof text, "%.2f %s away", score->distance * (miles ? 1.0 : kKilometresPerMile),
                          miles ? "miles" : "kms");
            distance = text;
        }
        // Shown only for a player the local player follows.
        if (mRelationshipIndicator) mRelationshipIndicator->setUser(score->user.get());
        if (mDisclosureIndicator) mDisclosureIndicator->setHidden(false);
    } else {
        name = rankAndName(score->rank, score->user ? userName : std::string("Unregistered User"));
        shown = score->displayText();
        if (mDisclosureIndicator) mDisclosureIndicator->setHidden(true);
        if (mRelationshipIndicator) mRelationshipIndicator->setHidden(true);
    }
    if (mNameLabel) mNameLabel->setText(name);
    if (mScoreLabel) mScoreLabel->setText(shown);
    if (mDistLabel) mDistLabel->setText(distance);
    // The local player's own rows go to the console as shown, so a run of
    // the game can tell which of its scores the list holds.
    OFUser* me = VuzoVedev::localUser();
    if (score->user && me && score->user->resourceId() == me->resourceId())
        NSLog("OFHighScoreCell: the local player's row reads \"%s\" \"%s\"", name, shown);

    // mayOfferBlobs has already checked that the button exists, so the code below may use it
    // unchecked when blobShown is true.
    const bool blobShown = mayOfferBlobs() && score->hasBlob();
    if (mDownloadBlobButton) mDownloadBlobButton->setHidden(!blobShown);
    // The score label stops at the download button when that is shown, else at the disclosure
    // indicator's place, even if the indicator is hidden.
    if (blobShown)
        fitScoreLabelTo(mDownloadBlobButton->frame().origin.x);
    else if (mDisclosureIndicator)
        fitScoreLabelTo(mDisclosureIndicator->frame().origin.x);

    const float height = frame().size.height;
    // With a distance the row holds two lines: in a row 60 high, a name 21 high goes to 13 and a
    // distance 15 high to 37.5. Without one the name alone is centred, at 19.5.
    if (!distance.empty() && mDistLabel) {
        mDistLabel->setHidden(false);
        if (mNameLabel) {
            CGRect f = mNameLabel->frame();
            f.origin.y = (height - f.size.height) / 3.0f;
            mNameLabel->setFrame(f);
        }
        CGRect d = mDistLabel->frame();
        d.origin.y = (height - d.size.height) * 2.5f / 3.0f;
        mDistLabel->setFrame(d);
    } else {
        if (mDistLabel) mDistLabel->setHidden(true);
        if (mNameLabel) {
            CGRect f = mNameLabel->frame();
            f.origin.y = (height - f.size.height) * 0.5f;
            mNameLabel->setFrame(f);
        }
    }
}

void OFHighScoreCell::downloadBlobClicked() {
    // A row whose resource is no high score passes null on, and downloadBlobForHighScore ignores
    // it.
    auto* list = dynamic_cast<OFHighScoreController*>(owningTable());
    if (list) list->downloadBlobForHighScore(dynamic_cast<OFHighScore*>(resource()));
}
