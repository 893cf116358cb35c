/*
 * Implements a player: filling it from server replies, a local database row or an archive, and
 * fetching players, friends and pictures for the game. Reply fields reach the setters through
 * selectors listed in both the class table and dataDictionary. Requests go out through the user
 * and friends services or the image loader, come back to the underscored methods, and end at the
 * single process-wide delegate. They are registered under this class, so that clearing the
 * delegate can cancel them together.
 */
#include "OFUser.h"

#include <atomic>

#include "Foundation/NSArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSMutableArray.h"
#include "OFFriendsService.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandlesForModule.h"
#include "OFUserService.h"
#include "UIKit/UIImage.h"
#include "OFResourceField.h"
#include "OFTableSectionDescription.h"
#include "OFSqlQuery.h"
#include "VuzoVedev.h"

// Both the request invocations and dataDictionary name methods by these strings, so a renamed
// selector has to change here and there together. Some names differ from the method behind them:
// "setProfilePictureUrl:" is bound to setProfilePictureUrlFromString.
NS_IMPLEMENT_CLASS(OFUser, OFResource,
    cls.method("_getUserSuccess:", &OFUser::_getUserSuccess);
    cls.method("_getUserFailure", &OFUser::_getUserFailure);
    cls.method("_getFriendsSuccess:", &OFUser::_getFriendsSuccess);
    cls.method("_getFriendsFailure", &OFUser::_getFriendsFailure);
    cls.method("_getFriendsWithThisApplicationSuccess:", &OFUser::_getFriendsWithThisApplicationSuccess);
    cls.method("_getFriendsWithThisApplicationFailure", &OFUser::_getFriendsWithThisApplicationFailure);
    cls.method("_getProfilePictureSuccess:", &OFUser::_getProfilePictureSuccess);
    cls.method("_getProfilePictureFailure", &OFUser::_getProfilePictureFailure);
    cls.method("setName:", &OFUser::setName);
    cls.method("name", &OFUser::name);
    cls.method("setProfilePictureUrl:", &OFUser::setProfilePictureUrlFromString);
    cls.method("profilePictureUrl", &OFUser::profilePictureUrl);
    cls.method("setProfilePictureSource:", &OFUser::setProfilePictureSourceFromString);
    cls.method("profilePictureSource", &OFUser::profilePictureSource);
    cls.method("setUsesFacebookProfilePicture:", &OFUser::setUsesFacebookProfilePictureFromString);
    cls.method("getUsesFacebookProfilePictureAsString", &OFUser::getUsesFacebookProfilePictureAsString);
    cls.method("setLastPlayedGameId:", &OFUser::setLastPlayedGameId);
    cls.method("lastPlayedGameId", &OFUser::lastPlayedGameId);
    cls.method("setLastPlayedGameName:", &OFUser::setLastPlayedGameName);
    cls.method("lastPlayedGameName", &OFUser::lastPlayedGameName);
    cls.method("setGamerScore:", &OFUser::setGamerScoreFromString);
    cls.method("getGamerScoreAsString", &OFUser::getGamerScoreAsString);
    cls.method("setFollowsLocalUserAsString:", &OFUser::setFollowsLocalUserAsString);
    cls.method("getFollowsLocalUserAsString", &OFUser::getFollowsLocalUserAsString);
    cls.method("setFollowedByLocalUserAsString:", &OFUser::setFollowedByLocalUserAsString);
    cls.method("getFollowedByLocalUserAsString", &OFUser::getFollowedByLocalUserAsString);
    cls.method("setOnlineAsString:", &OFUser::setOnlineAsString);
    cls.method("getOnlineAsString", &OFUser::getOnlineAsString);
    cls.method("setLatitude:", &OFUser::setLatitudeFromString);
    cls.method("getLatitudeAsString", &OFUser::getLatitudeAsString);
    cls.method("setLongitude:", &OFUser::setLongitudeFromString);
    cls.method("getLongitudeAsString", &OFUser::getLongitudeAsString);)

NSDictionary* OFUser::dataDictionary() const {
    // One map for all users, made on the first call and retained so that it outlives the current
    // autorelease pool.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        add("name", "setName:", "name");
        add("profile_picture_url", "setProfilePictureUrl:", "profilePictureUrl");
        add("profile_picture_source", "setProfilePictureSource:", "profilePictureSource");
        add("uses_facebook_profile_picture", "setUsesFacebookProfilePicture:", "getUsesFacebookProfilePictureAsString");
        add("last_played_game_id", "setLastPlayedGameId:", "lastPlayedGameId");
        add("last_played_game_name", "setLastPlayedGameName:", "lastPlayedGameName");
        add("gamer_score", "setGamerScore:", "getGamerScoreAsString");
        // The two follow flags are easy to swap: this one says that the user follows the signed-in
        // player, the next that the signed-in player follows the user.
        add("following_local_user", "setFollowsLocalUserAsString:", "getFollowsLocalUserAsString");
        add("followed_by_local_user", "setFollowedByLocalUserAsString:", "getFollowedByLocalUserAsString");
        add("online", "setOnlineAsString:", "getOnlineAsString");
        add("lat", "setLatitude:", "getLatitudeAsString");
        add("lng", "setLongitude:", "getLongitudeAsString");
        return m;
    }();
    return map;
}

OFUser* OFUser::invalidUser() {
    OFUser* user = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("0"); });
    user->setName("Not Logged In");
    user->setLastPlayedGameName("VuzoVedev Game");
    return user;
}

// Flattens a sectioned friends list into one array, keeping the order of the sections and of the
// users in them. The result is never null: a missing series gives an empty array.
NSMutableArray* OFUser::_extractUsersFromPaginatedSeries(OFPaginatedSeries* series) {
    NSMutableArray* users = NSMutableArray::array();
    if (!series) return users;
    for (NSObject* o : *series->objects()) {
        auto* section = dynamic_cast<OFTableSectionDescription*>(o);
        // Sections "Online Now" with Ann, "A" with Ann and "B" with Bob give Ann and Bob, once
        // each. There is no other check for duplicates, so the title must match this text exactly
        // for the section to be left out. Objects that are not sections, and sections without a
        // page, are passed over.
        if (!section || section->title() == "Online Now" || !section->page()) continue;
        for (NSObject* u : *section->page()->objects()) users->addObject(u);
    }
    return users;
}

// True for the "not logged in" id as well as for the id of the player last logged in.
bool OFUser::isLocalUser() const { return resourceId() == "0" || resourceId() == VuzoVedev::lastLoggedInUserId(); }

// For the local player the client's present state counts, not the stored flag. getOnlineAsString
// and the archive use the stored flag, so they can differ from this.
bool OFUser::online() const { return isLocalUser() ? VuzoVedev::isOnline() : mOnline; }

// Only id, name and picture address come from the row; the other fields keep their initial values.
// A null row makes initialisation fail.
bool OFUser::initWithLocalSQL(OFSqlQuery* row) {
    if (!init() || !row) return false;
    setResourceId(row->stringValue("id"));
    mName = row->stringValue("name");
    mProfilePictureUrl = row->stringValue("profile_picture_url");
    return true;
}

// Updates this object only and sends nothing. The flags are tried in order, so facebook and
// uploaded both true give "FbconnectCredential"; with none set the source becomes empty. The
// Facebook flag is set along with the source to keep the two in step.
void OFUser::changeProfilePictureUrl(const std::string& url, bool facebook, bool twitter, bool uploaded) {
    mProfilePictureUrl = url;
    mUsesFacebookProfilePicture = facebook;
    mProfilePictureSource = facebook ? "FbconnectCredential" : twitter ? "TwitterCredential" : uploaded ? "Upload" : "";
}

// Flags are written as "1" or "0", since bool converts to the unsigned values 1 and 0.
std::string OFUser::getUsesFacebookProfilePictureAsString() const { return NSFormat("%u", unsigned(mUsesFacebookProfilePicture)); }
std::string OFUser::getGamerScoreAsString() const { return NSFormat("%u", unsigned(mGamerScore)); }
std::string OFUser::getFollowsLocalUserAsString() const { return NSFormat("%u", unsigned(mFollowsLocalUser)); }
std::string OFUser::getFollowedByLocalUserAsString() const { return NSFormat("%u", unsigned(mFollowedByLocalUser)); }
std::string OFUser::getOnlineAsString() const { return NSFormat("%u", unsigned(mOnline)); }
// "%f" writes six decimals: 51.5 becomes "51.500000", and finer digits are rounded away. The
// archive stores the number itself instead.
std::string OFUser::getLatitudeAsString() const { return NSFormat("%f", mLatitude); }
std::string OFUser::getLongitudeAsString() const { return NSFormat("%f", mLongitude); }

// The key strings are the archive's format. They must match those in initWithCoder, and renaming
// one makes that field unreadable in archives already written.
void OFUser::encodeWithCoder(NSCoder* coder) const {
    coder->encodeString(resourceId(), "resourceId");
    coder->encodeString(mName, "name");
    coder->encodeString(mProfilePictureUrl, "profilePictureUrl");
    coder->encodeString(mProfilePictureSource, "profilePictureSource");
    coder->encodeObject(NSNumber::numberWithBool(mUsesFacebookProfilePicture), "usesFacebookProfilePicture");
    coder->encodeString(mLastPlayedGameId, "lastPlayedGameId");
    coder->encodeString(mLastPlayedGameName, "lastPlayedGameName");
    coder->encodeObject(NSNumber::numberWithInt(mGamerScore), "gamerScore");
    coder->encodeObject(NSNumber::numberWithBool(mFollowsLocalUser), "followsLocalUser");
    coder->encodeObject(NSNumber::numberWithBool(mFollowedByLocalUser), "followedByLocalUser");
    // Saves the stored flag, not the result of online(), so the client's own connection state does
    // not get into the archive.
    coder->encodeObject(NSNumber::numberWithBool(mOnline), "online");
    coder->encodeDouble(mLatitude, "latitude");
    coder->encodeDouble(mLongitude, "longitude");
}

// Reads back the fields encodeWithCoder writes, under the same keys; a field added to one must be
// added to the other. The online flag restored here is as old as the archive.
bool OFUser::initWithCoder(NSCoder* coder) {
    if (!init()) return false;
    setResourceId(coder->decodeStringForKey("resourceId"));
    mName = coder->decodeStringForKey("name");
    mProfilePictureUrl = coder->decodeStringForKey("profilePictureUrl");
    mProfilePictureSource = coder->decodeStringForKey("profilePictureSource");
    mUsesFacebookProfilePicture = coder->decodeBoolForKey("usesFacebookProfilePicture");
    mLastPlayedGameId = coder->decodeStringForKey("lastPlayedGameId");
    mLastPlayedGameName = coder->decodeStringForKey("lastPlayedGameName");
    mGamerScore = coder->decodeIntForKey("gamerScore");
    mFollowsLocalUser = coder->decodeBoolForKey("followsLocalUser");
    mFollowedByLocalUser = coder->decodeBoolForKey("followedByLocalUser");
    mOnline = coder->decodeBoolForKey("online");
    mLatitude = coder->decodeDoubleForKey("latitude");
    mLongitude = coder->decodeDoubleForKey("longitude");
    return true;
}

namespace {
// Atomic, so a thread reading it while another replaces it sees either the old pointer or the new
// one. It does not own the delegate, so the game must clear it before destroying the object.
std::atomic<OFUserDelegate*> g_userDelegate{nullptr};

// The class's invocations aim at one object that lives for the process.
OFUser* userClassTarget() {
    // getUser is static and has no user to aim at, so this one receives its replies. It is never
    // released, which keeps the target valid however late a reply comes.
    static OFUser* one = NSMake<OFUser>([](OFUser* u) { return u->init(); });
    return one;
}

// Files the handle under this class, which is how setDelegate finds it to cancel, and returns it
// so that calls can be chained.
OFRequestHandle* registeredForUser(OFRequestHandle* handle) {
    OFRequestHandlesForModule::addHandle(handle, OFUser::staticClass());
    return handle;
}
}  // namespace

void OFUser::setDelegate(OFUserDelegate* delegate) {
    g_userDelegate = delegate;
    // The pointer is cleared before the cancelling, so a callback that runs meanwhile finds no
    // delegate. Replacing one delegate with another cancels nothing: requests under way report to
    // the new one.
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFUserDelegate* OFUser::delegate() { return g_userDelegate; }

// The player asked for is not this object: the shared target only receives the reply, and the user
// found in it goes to the delegate.
OFRequestHandle* OFUser::getUser(const std::string& userId) {
    OFUser* target = userClassTarget();
    return registeredForUser(OFUserService::getUser(userId,
                                                    OFInvocation::invocationForTarget(target, sel("_getUserSuccess:")),
                                                    OFInvocation::invocationForTarget(target, sel("_getUserFailure"))));
}

// Accepts either a paginated series or a plain array, hence the general parameter type, and looks
// at the first element alone.
void OFUser::_getUserSuccess(NSObject* reply) {
    OFUser* user = nullptr;
    if (auto* series = dynamic_cast<OFPaginatedSeries*>(reply); series && series->count() > 0)
        user = dynamic_cast<OFUser*>(series->objectAtIndex(0));
    else if (auto* list = dynamic_cast<NSArray*>(reply); list && list->count() > 0)
        user = dynamic_cast<OFUser*>(list->objectAtIndex(0));
    // An empty reply, an unexpected type and a first element that is not a user all become a
    // failure, so the delegate hears exactly one outcome.
    if (!user) {
        _getUserFailure();
        return;
    }
    // The delegate is read once into a local, so the null check and the call use the same pointer
    // even if another thread changes it in between.
    if (auto* d = delegate()) d->didGetUser(user);
}

void OFUser::_getUserFailure() {
    if (auto* d = delegate()) d->didFailGetUser();
}

// Here the user itself is the target, so the callbacks can tell the delegate whose friends were
// asked for.
OFRequestHandle* OFUser::getFriends() {
    return registeredForUser(OFFriendsService::getAllUsersFollowedByUserAlphabetical(
        resourceId(), OFInvocation::invocationForTarget(this, sel("_getFriendsSuccess:")),
        OFInvocation::invocationForTarget(this, sel("_getFriendsFailure"))));
}

// Like getFriends, but narrowed to friends who have the current application, named by its client
// id. Separate callbacks keep the two lists apart.
OFRequestHandle* OFUser::getFriendsWithThisApplication() {
    return registeredForUser(OFFriendsService::getAllUsersWithAppFollowedByUserAlphabetical(
        VuzoVedev::clientApplicationId(), resourceId(),
        OFInvocation::invocationForTarget(this, sel("_getFriendsWithThisApplicationSuccess:")),
        OFInvocation::invocationForTarget(this, sel("_getFriendsWithThisApplicationFailure"))));
}

void OFUser::_getFriendsSuccess(OFPaginatedSeries* series) {
    // A null or empty series still counts as success: the delegate gets an empty array, so it need
    // not check for null.
    NSArray* users = _extractUsersFromPaginatedSeries(series);
    if (auto* d = delegate()) d->didGetFriends(users, this);
}
void OFUser::_getFriendsFailure() {
    if (auto* d = delegate()) d->didFailGetFriends(this);
}
void OFUser::_getFriendsWithThisApplicationSuccess(OFPaginatedSeries* series) {
    NSArray* users = _extractUsersFromPaginatedSeries(series);
    if (auto* d = delegate()) d->didGetFriendsWithThisApplication(users, this);
}
void OFUser::_getFriendsWithThisApplicationFailure() {
    if (auto* d = delegate()) d->didFailGetFriendsWithThisApplication(this);
}

// Returned without registeredForUser, because the loader has already registered it; clearing the
// delegate therefore cancels picture downloads too.
OFRequestHandle* OFUser::getProfilePicture() {
    // The client's image loader registers the download under this class.
    return VuzoVedev::getImageFromUrl(mProfilePictureUrl, staticClass(),
                                      OFInvocation::invocationForTarget(this, sel("_getProfilePictureSuccess:")),
                                      OFInvocation::invocationForTarget(this, sel("_getProfilePictureFailure")));
}

// The image is only passed on, not kept in the user, so a delegate that needs it later must hold
// on to it.
void OFUser::_getProfilePictureSuccess(UIImage* image) {
    if (auto* d = delegate()) d->didGetProfilePicture(image, this);
}
void OFUser::_getProfilePictureFailure() {
    if (auto* d = delegate()) d->didFailGetProfilePicture(this);
}
