/*
 * Fills and saves the profile page of a game along three paths. A server reply comes in through
 * the field map, which works on text; defaultInfo builds a stand-by profile from two names; and
 * the coder methods write the object to an archive and read it back. The reply keys and the
 * archive keys are separate sets, such as "icon_url" against "iconUrl", so a new field must be
 * added to both.
 */
#include "OFGameProfilePageInfo.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFResourceField.h"

// For HasChatRooms this registers "setHasChatRooms:" and "getHasChatRoomsAsString". The setter
// selector lacks the FromString ending, yet it is bound to the text version, so it expects a
// string and not a bool.
#define OF_BOOL_FIELD(Name) \
    cls.method("set" #Name ":", &OFGameProfilePageInfo::set##Name##FromString); \
    cls.method("get" #Name "AsString", &OFGameProfilePageInfo::get##Name##AsString);

NS_IMPLEMENT_CLASS(OFGameProfilePageInfo, OFResource,
    cls.method("setName:", &OFGameProfilePageInfo::setName);
    cls.method("name", &OFGameProfilePageInfo::name);
    cls.method("setShortName:", &OFGameProfilePageInfo::setShortName);
    cls.method("shortName", &OFGameProfilePageInfo::shortName);
    cls.method("setIconUrl:", &OFGameProfilePageInfo::setIconUrl);
    cls.method("iconUrl", &OFGameProfilePageInfo::iconUrl);
    cls.method("setSuggestionsForumId:", &OFGameProfilePageInfo::setSuggestionsForumId);
    cls.method("suggestionsForumId", &OFGameProfilePageInfo::suggestionsForumId);
    OF_BOOL_FIELD(HasChatRooms) OF_BOOL_FIELD(HasLeaderboards) OF_BOOL_FIELD(HasChallenges)
    OF_BOOL_FIELD(HasAchievements) OF_BOOL_FIELD(HasiPurchase) OF_BOOL_FIELD(OwnedByLocalPlayer)
    OF_BOOL_FIELD(HasFeaturedApplication))
#undef OF_BOOL_FIELD

NSDictionary* OFGameProfilePageInfo::dataDictionary() const {
    // Built once and shared by all instances; the retain below keeps it alive between calls.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // Covers text fields alone, which suffices here because this type has no nested resource.
        // The selectors are plain strings, so a misspelt one is not caught when compiling.
        auto add = [&](const char* key, const char* setter, const char* getter) {
            m->setObject(OFResourceField::fieldSetter(sel(setter), sel(getter)), key);
        };
        add("name", "setName:", "name");
        add("short_name", "setShortName:", "shortName");
        add("icon_url", "setIconUrl:", "iconUrl");
        add("has_chat_rooms", "setHasChatRooms:", "getHasChatRoomsAsString");
        add("has_leaderboards", "setHasLeaderboards:", "getHasLeaderboardsAsString");
        add("has_challenges", "setHasChallenges:", "getHasChallengesAsString");
        add("has_achievements", "setHasAchievements:", "getHasAchievementsAsString");
        add("has_ipurchase", "setHasiPurchase:", "getHasiPurchaseAsString");
        add("is_owned_by_local_player", "setOwnedByLocalPlayer:", "getOwnedByLocalPlayerAsString");
        // The key and the member differ in name: the value under "suggestions_topic_id" ends up in
        // mSuggestionsForumId.
        add("suggestions_topic_id", "setSuggestionsForumId:", "suggestionsForumId");
        add("has_featured_application", "setHasFeaturedApplication:", "getHasFeaturedApplicationAsString");
        return m;
    }();
    return map;
}

OFGameProfilePageInfo* OFGameProfilePageInfo::defaultInfo(const std::string& displayName,
                                                           const std::string& shortDisplayName) {
    // A fresh object starts with its flags false and its strings empty, so just the fields that
    // differ are set below. The resource id is not among them.
    OFGameProfilePageInfo* info = NSCreate<OFGameProfilePageInfo>();
    info->mName = displayName;
    info->mShortName = shortDisplayName;
    info->mOwnedByLocalPlayer = true;
    info->mSuggestionsForumId = "0";
    return info;
}

// Each key written here is read back under the same name in initWithCoder, so rename a key in both
// or the value is lost on reading.
void OFGameProfilePageInfo::encodeWithCoder(NSCoder* coder) const {
    // The id belongs to the base class and is saved here by hand, since no base encode method is
    // called.
    coder->encodeString(resourceId(), "resourceId");
    coder->encodeString(mName, "name");
    coder->encodeString(mShortName, "shortName");
    coder->encodeString(mIconUrl, "iconUrl");
    // Flags are boxed as number objects for the archive and read back with decodeBoolForKey.
    coder->encodeObject(NSNumber::numberWithBool(mHasChatRooms), "hasChatRooms");
    coder->encodeObject(NSNumber::numberWithBool(mHasLeaderboards), "hasLeaderboards");
    coder->encodeObject(NSNumber::numberWithBool(mHasAchievements), "hasAchievements");
    coder->encodeObject(NSNumber::numberWithBool(mHasChallenges), "hasChallenges");
    coder->encodeObject(NSNumber::numberWithBool(mHasiPurchase), "hasiPurchase");
    coder->encodeObject(NSNumber::numberWithBool(mOwnedByLocalPlayer), "ownedByLocalPlayer");
    coder->encodeString(mSuggestionsForumId, "suggestionsForumId");
    coder->encodeObject(NSNumber::numberWithBool(mHasFeaturedApplication), "hasFeaturedApplication");
}

bool OFGameProfilePageInfo::initWithCoder(NSCoder* coder) {
    // The base part must be set up before fields are filled; if that fails, nothing is decoded and
    // the caller gets false.
    if (!init()) return false;
    setResourceId(coder->decodeStringForKey("resourceId"));
    mName = coder->decodeStringForKey("name");
    mShortName = coder->decodeStringForKey("shortName");
    mIconUrl = coder->decodeStringForKey("iconUrl");
    mHasChatRooms = coder->decodeBoolForKey("hasChatRooms");
    mHasLeaderboards = coder->decodeBoolForKey("hasLeaderboards");
    mHasAchievements = coder->decodeBoolForKey("hasAchievements");
    mHasChallenges = coder->decodeBoolForKey("hasChallenges");
    mHasiPurchase = coder->decodeBoolForKey("hasiPurchase");
    mOwnedByLocalPlayer = coder->decodeBoolForKey("ownedByLocalPlayer");
    mSuggestionsForumId = coder->decodeStringForKey("suggestionsForumId");
    mHasFeaturedApplication = coder->decodeBoolForKey("hasFeaturedApplication");
    return true;
}
