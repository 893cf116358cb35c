/*
 * Lists the players a user follows who have a given game, and keeps the list fresh while the
 * screen is visible. The application and user ids must be set before loading starts, since each
 * page request sends them. Appearing subscribes to friend-presence changes, each of which reloads
 * the list from the server, and disappearing unsubscribes; mObservingPresence keeps the two
 * paired. When there is nothing to list, credentials metadata from the answer decides whether an
 * import-friends screen is offered.
 */
#include "OFWhosPlayingController.h"

#include "Foundation/NSNotificationCenter.h"
#include "OFControllerLoaderObjC.h"
#include "OFFriendsService.h"
#include "OFFullScreenImportFriendsMessage.h"
#include "OFGamePlayer.h"
#include "OFProfileController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUsersCredential.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev+NSNotification.h"

// The name "friendPresenceDidChange:" must match the selector given to addObserver in
// viewWillAppear, or the notification won't find its method.
NS_IMPLEMENT_CLASS(OFWhosPlayingController, OFTableSequenceControllerHelper,
    cls.method("setApplicationName:", &OFWhosPlayingController::setApplicationName);
    cls.method("setApplicationId:", &OFWhosPlayingController::setApplicationId);
    cls.method("setApplicationIconUrl:", &OFWhosPlayingController::setApplicationIconUrl);
    cls.method("setUserId:", &OFWhosPlayingController::setUserId);
    cls.method("friendPresenceDidChange:", &OFWhosPlayingController::friendPresenceDidChange);
)

OFWhosPlayingController::~OFWhosPlayingController() {
    // Covers a controller destroyed while still subscribed, so the notification centre is not left
    // with an observer that no longer exists.
    if (mObservingPresence) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void OFWhosPlayingController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFGamePlayer::staticClass()] = "WhosPlaying";
    // A server that answers with its users rather than their game records.
    map[OFUser::staticClass()] = "User";
}

NSObject* OFWhosPlayingController::getService() { return OFFriendsService::sharedInstance(); }

void OFWhosPlayingController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    // The plain index action is page 1 of the paged one, so both send the same query; pages count
    // from 1.
    doIndexActionWithPage(1, success, failure);
}

void OFWhosPlayingController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    OFFriendsService::getUsersWithAppFollowedByUser(mApplicationId, mUserId, static_cast<int>(page), success, failure);
}

UIView* OFWhosPlayingController::createPlainTableSectionHeader(long index) {
    // The range check comes before the cast to unsigned, where a negative index would become a
    // very large one.
    if (!mSections || index < 0 || index >= static_cast<long>(mSections->count())) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(static_cast<unsigned>(index)));
    // A list the server sent without sections has no title to show: no empty strip.
    if (!section || section->title().empty()) return nullptr;
    UIView* header = OFControllerLoaderObjC::loader()->loadView("WhosPlayingSectionHeaderView", this);
    if (auto* label = dynamic_cast<UILabel*>(header ? header->viewWithTag(1) : nullptr)) label->setText(section->title());
    return header;
}

UIViewController* OFWhosPlayingController::getNoDataFoundViewController() {
    NSArray* missing = getMetaDataOfType(OFUsersCredential::staticClass());
    // No missing credentials means no import screen: null is returned, as it is when the message
    // screen can't be loaded.
    if (!missing || missing->count() == 0) return nullptr;
    auto* message = dynamic_cast<OFFullScreenImportFriendsMessage*>(
        OFControllerLoaderObjC::loader()->load("FullscreenImportFriendsMessage"));
    if (!message) return nullptr;
    message->setMissingCredentials(missing, kNoDataFoundMessage);
    message->setOwner(this);
    return message;
}

void OFWhosPlayingController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* player = dynamic_cast<OFGamePlayer*>(resource);
    // Rows may be either type registered in populateResourceControllerMap: a game record leads to
    // its user, and a plain OFUser is used directly. Anything else opens no profile.
    OFUser* user = player ? player->user() : dynamic_cast<OFUser*>(resource);
    if (user) OFProfileController::showProfileForUser(user);
}

void OFWhosPlayingController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // A second appearance without a disappearance between must not subscribe again, or each
    // presence change would reload the list twice.
    if (mObservingPresence) return;
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("friendPresenceDidChange:"),
                                                       OFNSNotificationFriendPresenceChanged, nullptr);
    mObservingPresence = true;
}

void OFWhosPlayingController::viewWillDisappear(bool animated) {
    if (mObservingPresence) {
        // Removes just the presence subscription, while the destructor removes this observer
        // entirely. Clearing the flag lets the next appearance subscribe again.
        NSNotificationCenter::defaultCenter()->removeObserver(this, OFNSNotificationFriendPresenceChanged, nullptr);
        mObservingPresence = false;
    }
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
}

// The notification's content is not used: any presence change fetches the list again instead of
// updating one row.
void OFWhosPlayingController::friendPresenceDidChange(NSObject*) { reloadDataFromServer(); }
