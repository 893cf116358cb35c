/*
 * Gives the game a static front to the signed-in player: counts and flags are passed on from
 * VuzoVedev, while social actions go to the services as requests. Each request names a success and
 * a failure selector on the one shared object, and its handle is filed under this class. When the
 * reply comes, the selected method passes the result to the delegate, if there is one. Set the
 * delegate before starting a request, or a quick reply may find nobody to tell.
 */
#include "OFCurrentUser.h"

#include <atomic>

#include "OFClientApplicationService.h"
#include "OFFriendsService.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialService.h"
#include "VuzoVedev.h"

// Invocations find these methods by name, so the strings must match the sel() calls below. The
// colon marks the one callback that takes an argument, the reply.
NS_IMPLEMENT_CLASS(OFCurrentUser, NSObject,
                   cls.method("_checkConnectedSuccess:", &OFCurrentUser::_checkConnectedSuccess);
                   cls.method("_checkConnectedFailure", &OFCurrentUser::_checkConnectedFailure);
                   cls.method("_unfriendSuccess", &OFCurrentUser::_unfriendSuccess);
                   cls.method("_unfriendFailure", &OFCurrentUser::_unfriendFailure);
                   cls.method("_friendRequestSuccess", &OFCurrentUser::_friendRequestSuccess);
                   cls.method("_friendRequestFailure", &OFCurrentUser::_friendRequestFailure);
                   cls.method("_favoriteSuccess", &OFCurrentUser::_favoriteSuccess);
                   cls.method("_favoriteFailure", &OFCurrentUser::_favoriteFailure);)

namespace {
// Held as a plain pointer and not owned: whoever sets a delegate must clear it with
// setDelegate(nullptr) before the object goes away.
std::atomic<OFCurrentUserDelegate*> g_currentUserDelegate{nullptr};
}

OFCurrentUser* OFCurrentUser::shared() {
    // Lives for the process: invocations hold it while requests run.
    static OFCurrentUser* one = NSMake<OFCurrentUser>([](OFCurrentUser* u) { return u->init(); });
    return one;
}

// Files the handle under this class, the same key that setDelegate uses to cancel, and returns it
// so that a request can be wrapped in one expression.
OFRequestHandle* OFCurrentUser::registered(OFRequestHandle* handle) {
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

OFUser* OFCurrentUser::currentUser() { return VuzoVedev::localUser(); }

// The sum of four counts: 2 challenges, 1 pending friend, 4 inbox messages and 0 announcements
// give a badge of 7.
long OFCurrentUser::VuzoVedevBadgeCount() {
    return VuzoVedev::unviewedChallengesCount() + VuzoVedev::pendingFriendsCount() + VuzoVedev::unreadInboxTotal() +
           VuzoVedev::unreadAccouncementCount();
}

long OFCurrentUser::unviewedChallengesCount() { return VuzoVedev::unviewedChallengesCount(); }
bool OFCurrentUser::hasFriends() { return VuzoVedev::lastLoggedInUserHadFriendsOnBootup(); }
bool OFCurrentUser::allowsAutoSocialNotifications() { return VuzoVedev::userAllowsNotifications(); }

void OFCurrentUser::setDelegate(OFCurrentUserDelegate* delegate) {
    g_currentUserDelegate = delegate;
    // Clearing the delegate also cancels the requests filed for this class. Swapping it for
    // another one does not: replies still on their way then go to the new delegate, because the
    // callbacks look it up when they run.
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFCurrentUserDelegate* OFCurrentUser::delegate() { return g_currentUserDelegate; }

OFRequestHandle* OFCurrentUser::checkConnectedToSocialNetwork() {
    OFCurrentUser* self = shared();
    return registered(OFUsersCredentialService::getIndex(
        OFInvocation::invocationForTarget(self, sel("_checkConnectedSuccess:")),
        OFInvocation::invocationForTarget(self, sel("_checkConnectedFailure")), true));
}

OFRequestHandle* OFCurrentUser::unfriend(OFUser* user) {
    OFCurrentUser* self = shared();
    // A null user is sent on as an empty id instead of being dereferenced.
    return registered(OFFriendsService::makeLocalUserStopFollowing(
        user ? user->resourceId() : std::string(), OFInvocation::invocationForTarget(self, sel("_unfriendSuccess")),
        OFInvocation::invocationForTarget(self, sel("_unfriendFailure"))));
}

OFRequestHandle* OFCurrentUser::sendFriendRequest(OFUser* user) {
    OFCurrentUser* self = shared();
    // Uses the follow call, the counterpart of the one in unfriend, so a friend request here means
    // that the local player starts to follow the user.
    return registered(OFFriendsService::makeLocalUserFollow(
        user ? user->resourceId() : std::string(), OFInvocation::invocationForTarget(self, sel("_friendRequestSuccess")),
        OFInvocation::invocationForTarget(self, sel("_friendRequestFailure"))));
}

OFRequestHandle* OFCurrentUser::favoriteCurrentGame(const std::string& reviewText) {
    OFCurrentUser* self = shared();
    // The game is the running one, taken from its client application id; the caller supplies just
    // the review text.
    return registered(OFClientApplicationService::makeGameFavorite(
        VuzoVedev::clientApplicationId(), reviewText, OFInvocation::invocationForTarget(self, sel("_favoriteSuccess")),
        OFInvocation::invocationForTarget(self, sel("_favoriteFailure"))));
}

void OFCurrentUser::_checkConnectedSuccess(OFPaginatedSeries* reply) {
    // Without a section the player has no linked network.
    bool connected = false;
    // Looks at the first entry alone, and only if it is a section with a page. One Twitter or
    // Facebook credential in it is enough: a page with a Facebook and some other credential gives
    // true, one with just the other gives false.
    if (reply && reply->count() > 0)
        if (auto* section = dynamic_cast<OFTableSectionDescription*>(reply->objectAtIndex(0)); section && section->page())
            for (NSObject* o : *section->page()->objects())
                if (auto* c = dynamic_cast<OFUsersCredential*>(o); c && (c->isTwitter() || c->isFacebook()))
                    connected = true;
    // An answer of "not connected" is still a success and arrives here with false; the failure
    // callback is kept for requests that failed.
    if (auto* d = delegate()) d->didCheckConnectedToSocialNetwork(connected);
}

void OFCurrentUser::_checkConnectedFailure() {
    // The delegate is read once into a local, here and in the other callbacks, so the null test
    // and the call use the same pointer even if the delegate is changed in between.
    if (auto* d = delegate()) d->didFailCheckConnectedToSocialNetwork();
}
void OFCurrentUser::_unfriendSuccess() {
    if (auto* d = delegate()) d->didUnfriend();
}
void OFCurrentUser::_unfriendFailure() {
    if (auto* d = delegate()) d->didFailUnfriend();
}
void OFCurrentUser::_friendRequestSuccess() {
    if (auto* d = delegate()) d->didSendFriendRequest();
}
void OFCurrentUser::_friendRequestFailure() {
    if (auto* d = delegate()) d->didFailSendFriendRequest();
}
void OFCurrentUser::_favoriteSuccess() {
    if (auto* d = delegate()) d->didFavoriteCurrentGame();
}
void OFCurrentUser::_favoriteFailure() {
    if (auto* d = delegate()) d->didFailFavoriteCurrentGame();
}
