/*
 * Fills one row from a challenge and its definition, finding the views by tag and skipping those
 * the row lacks.
 */
#include "OFChallengeSentCell.h"

#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChallengeSentCell, OFTableCellHelper)

void OFChallengeSentCell::onResourceChanged(NSObject* resource) {
    auto* challenge = dynamic_cast<OFChallenge*>(resource);
    // A resource of another class leaves the row as it stood.
    if (!challenge) return;
    OFChallengeDefinition* definition = challenge->getChallengeDefinition();
    if (auto* icon = dynamic_cast<OFImageView*>(viewWithTag(1))) {
        icon->setDefaultImage(OFImageLoader::loadImage("OFMultiPeopleChallengeIcon.png"));
        // Without a definition the URL is emptied, so a reused row does not keep the previous
        // challenge's icon.
        icon->setImageUrl(definition ? definition->iconUrl() : std::string());
    }
    if (auto* title = dynamic_cast<UILabel*>(viewWithTag(2)))
        title->setText(definition ? definition->title() : std::string());
    if (auto* text = dynamic_cast<UILabel*>(viewWithTag(3))) text->setText(challenge->challengeDescription());
}
