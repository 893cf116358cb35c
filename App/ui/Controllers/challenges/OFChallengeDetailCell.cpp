/*
 * Fills one table row from an OFChallengeToUser record. onResourceChanged looks each view up by
 * its tag and skips those it doesn't find, while attemptsText decides both the wording and the
 * visibility of the attempts line. A resource of another type leaves the row as it was.
 */
#include "OFChallengeDetailCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeToUser.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFChallengeDetailCell, OFTableCellHelper)

std::string OFChallengeDetailCell::attemptsText(bool multiAttempt, unsigned attempts) {
    if (!multiAttempt || attempts == 0) return "";
    return NSFormat("%d %@", static_cast<int>(attempts), attempts < 2 ? "try" : "tries");
}

void OFChallengeDetailCell::onResourceChanged(NSObject* resource) {
    auto* record = dynamic_cast<OFChallengeToUser*>(resource);
    if (!record) return;
    OFChallenge* challenge = record->getChallenge();
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    OFUser* recipient = record->getRecipient();
    if (auto* name = dynamic_cast<UILabel*>(viewWithTag(2))) name->setText(recipient ? recipient->name() : std::string());
    if (auto* result = dynamic_cast<UILabel*>(viewWithTag(5)))
        result->setText(record->isCompleted() ? record->formattedResultDescription() : "Challenge not completed yet.");
    if (auto* attempts = dynamic_cast<UILabel*>(viewWithTag(7))) {
        const std::string text = attemptsText(definition && definition->multiAttempt(), record->attempts());
        // Set both ways because a table can reuse a cell: a row that showed "2 tries" must hide
        // the line for a single-attempt challenge. The old text may stay in the hidden label.
        attempts->setHidden(text.empty());
        if (!text.empty()) attempts->setText(text);
    }
    if (auto* picture = dynamic_cast<OFImageView*>(viewWithTag(1))) picture->useProfilePictureFromUser(recipient);
    if (auto* icon = dynamic_cast<UIImageView*>(viewWithTag(4))) {
        icon->setHidden(!record->isCompleted());
        if (record->isCompleted()) {
            const std::string name = OFChallengeToUser::getChallengeResultIconName(record->result());
            // An empty icon name clears the image, so a reused cell can't keep the icon of an
            // earlier record.
            icon->setImage(name.empty() ? nullptr : OFImageLoader::loadImage(name));
        }
    }
}
