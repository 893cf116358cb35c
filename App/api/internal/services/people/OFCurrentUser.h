#pragma once
// The signed-in player's side for the game: counters read from the user
// options, and the social actions of the player (unfriend, follow, favourite
// the game, whether a network is linked). One delegate for the process;
// clearing it cancels the class's requests.
#include <string>

#include "Foundation/NSObject.h"

class OFPaginatedSeries;
class OFRequestHandle;
class OFUser;

class OFCurrentUserDelegate {
public:
    virtual ~OFCurrentUserDelegate() = default;
    virtual void didCheckConnectedToSocialNetwork(bool) {}
    virtual void didFailCheckConnectedToSocialNetwork() {}
    virtual void didUnfriend() {}
    virtual void didFailUnfriend() {}
    virtual void didSendFriendRequest() {}
    virtual void didFailSendFriendRequest() {}
    virtual void didFavoriteCurrentGame() {}
    virtual void didFailFavoriteCurrentGame() {}
};

class OFCurrentUser : public NSObject {
    NS_CLASS(OFCurrentUser, NSObject)

    static OFUser* currentUser();
    // Unviewed challenges + pending friends + unread inbox + unread announcements.
    static long VuzoVedevBadgeCount();
    static long unviewedChallengesCount();
    static bool hasFriends();
    static bool allowsAutoSocialNotifications();

    static OFRequestHandle* checkConnectedToSocialNetwork();
    static OFRequestHandle* unfriend(OFUser* user);
    static OFRequestHandle* sendFriendRequest(OFUser* user);
    static OFRequestHandle* favoriteCurrentGame(const std::string& reviewText);

    static void setDelegate(OFCurrentUserDelegate* delegate);
    static OFCurrentUserDelegate* delegate();

    // The invocations' targets (on the one shared object).
    void _checkConnectedSuccess(OFPaginatedSeries* reply);
    void _checkConnectedFailure();
    void _unfriendSuccess();
    void _unfriendFailure();
    void _friendRequestSuccess();
    void _friendRequestFailure();
    void _favoriteSuccess();
    void _favoriteFailure();

private:
    static OFCurrentUser* shared();
    static OFRequestHandle* registered(OFRequestHandle* handle);
};
