/*
 * Binds a challenge record to a row in one pass. Whether the local player is the challenger is
 * worked out first, and that flag then picks the sent marker, the "To" or "From" line and the
 * picture. Binding also changes shared state: it can lower the unviewed count, and a flag on the
 * record keeps a rebind from lowering it again.
 */
#include "OFChallengeToUserCell.h"

#include "Foundation/NSStringFormat.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeToUser.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFUser.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFChallengeToUserCell, OFTableCellHelper)

int OFChallengeToUserCell::resultSeenByLocalUser(int result, bool recipientIsLocal) {
    // Results are stored from the recipient's side. With another recipient, RecipientWon comes
    // back as RecipientLost, the local player's loss; results other than these two pass unchanged.
    if (recipientIsLocal) return result;
    if (result == kChallengeResultRecipientWon) return kChallengeResultRecipientLost;
    if (result == kChallengeResultRecipientLost) return kChallengeResultRecipientWon;
    return result;
}

void OFChallengeToUserCell::onResourceChanged(NSObject* resource) {
    auto* record = dynamic_cast<OFChallengeToUser*>(resource);
    if (!record) return;
    OFChallenge* challenge = record->getChallenge();
    OFChallengeDefinition* definition = challenge ? challenge->getChallengeDefinition() : nullptr;
    OFUser* challenger = challenge ? challenge->getChallenger() : nullptr;
    OFUser* recipient = record->getRecipient();
    const bool sentByMe = challenger && challenger->isLocalUser();

    auto* icon = dynamic_cast<UIImageView*>(viewWithTag(5));
    // Hidden first because a reused row may still show the last record's icon; only the two
    // branches below bring it back.
    if (icon) icon->setHidden(true);
    if (UIView* marker = viewWithTag(1)) marker->setHidden(!sentByMe);

    if (record->isCompleted()) {
        const bool recipientIsLocal = recipient && recipient->isLocalUser();
        const std::string name =
            OFChallengeToUser::getChallengeResultIconName(resultSeenByLocalUser(record->result(), recipientIsLocal));
        if (icon) {
            icon->setImage(name.empty() ? nullptr : OFImageLoader::loadImage(name));
            icon->setHidden(false);
        }
    } else if (!sentByMe && !record->hasBeenViewed()) {
        if (icon) {
            icon->setImage(OFImageLoader::loadImage("OFChallengeIconNew.png"));
            icon->setHidden(false);
        }
        if (!record->hasDecrementedChallengeCount() && definition &&
            definition->clientApplicationId() == VuzoVedev::clientApplicationId()) {
            const long count = VuzoVedev::unviewedChallengesCount();
            // Stops at zero: 3 becomes 2, while 0 stays 0.
            VuzoVedev::setUnviewedChallengesCount(count > 0 ? count - 1 : 0);
            record->setHasDecrementedChallengeCount(true);
        }
    }

    // Titles and messages are the server's and the players' texts: shown as they stand.
    if (auto* title = dynamic_cast<UILabel*>(viewWithTag(2)))
        title->setText(definition ? definition->title() : std::string());
    // The sender's own message wins over the challenge's description; without a challenge the
    // label is emptied.
    if (auto* message = dynamic_cast<UILabel*>(viewWithTag(3)))
        message->setText(!challenge ? std::string()
                         : !challenge->userMessage().empty() ? challenge->userMessage()
                                                             : challenge->challengeDescription());
    if (auto* who = dynamic_cast<UILabel*>(viewWithTag(8))) {
        OFUser* other = sentByMe ? recipient : challenger;
        who->setText(NSFormat(sentByMe ? "To %@" : "From %@", other ? other->name() : std::string()));
    }
    if (auto* picture = dynamic_cast<OFImageView*>(viewWithTag(4)))
        picture->useProfilePictureFromUser(sentByMe ? recipient : challenger);
}
