/*
 * Describes how the server's bootstrap reply is read into this resource and gives typed access to
 * its simple values. dataDictionary() routes two elements to nested resources and the rest to
 * setters whose names are derived from textElements(). Simple values are kept as text in texts_,
 * and flag() and count() convert them on each read, so nothing is parsed when a value is stored.
 */
#include "OFBootstrap.h"

#include <cstdlib>

#include "Foundation/NSMutableDictionary.h"
#include "OFResourceField.h"

// Apart from the two nested resources, these names must equal what dataDictionary() derives from
// textElements(). A new element needs an entry in both places.
NS_IMPLEMENT_CLASS(OFBootstrap, OFResource,
    cls.method("setGameProfilePageInfo:", &OFBootstrap::setGameProfilePageInfo);
    cls.method("setUser:", &OFBootstrap::setUser);
    cls.method("setMinimumVuzovedevVersionSupported:", &OFBootstrap::setMinimumVuzovedevVersionSupported);
    cls.method("setPollingFrequencyInChat:", &OFBootstrap::setPollingFrequencyInChat);
    cls.method("setPollingFrequencyDefault:", &OFBootstrap::setPollingFrequencyDefault);
    cls.method("setLoggedInUserHasSetName:", &OFBootstrap::setLoggedInUserHasSetName);
    cls.method("setLoggedInUserHasFriends:", &OFBootstrap::setLoggedInUserHasFriends);
    cls.method("setLoggedInUserIsNewUser:", &OFBootstrap::setLoggedInUserIsNewUser);
    cls.method("setAccessToken:", &OFBootstrap::setAccessToken);
    cls.method("setAccessTokenSecret:", &OFBootstrap::setAccessTokenSecret);
    cls.method("setLoggedInUserHasHttpBasicCredential:", &OFBootstrap::setLoggedInUserHasHttpBasicCredential);
    cls.method("setLoggedInUserHasFbconnectCredential:", &OFBootstrap::setLoggedInUserHasFbconnectCredential);
    cls.method("setLoggedInUserHasTwitterCredential:", &OFBootstrap::setLoggedInUserHasTwitterCredential);
    cls.method("setClientApplicationId:", &OFBootstrap::setClientApplicationId);
    cls.method("setClientApplicationIconUrl:", &OFBootstrap::setClientApplicationIconUrl);
    cls.method("setUnviewedChallengesCount:", &OFBootstrap::setUnviewedChallengesCount);
    cls.method("setPendingFriendsCount:", &OFBootstrap::setPendingFriendsCount);
    cls.method("setImsUnreadCount:", &OFBootstrap::setImsUnreadCount);
    cls.method("setSubscribedThreadsUnreadCount:", &OFBootstrap::setSubscribedThreadsUnreadCount);
    cls.method("setInvitesUnreadCount:", &OFBootstrap::setInvitesUnreadCount);
    cls.method("setUnfulfilledInvitesCount:", &OFBootstrap::setUnfulfilledInvitesCount);
    cls.method("setTopicAppSuggestionsId:", &OFBootstrap::setTopicAppSuggestionsId);
    cls.method("setInitialDashboardScreen:", &OFBootstrap::setInitialDashboardScreen);
    cls.method("setInitialDashboardModalContentUrl:", &OFBootstrap::setInitialDashboardModalContentUrl);
    cls.method("setInitializePresenceService:", &OFBootstrap::setInitializePresenceService);
    cls.method("setPipeHttpOverPresenceService:", &OFBootstrap::setPipeHttpOverPresenceService);
    cls.method("setPresenceQueue:", &OFBootstrap::setPresenceQueue);
    cls.method("setLoggedInUserHasShareLocationEnabled:", &OFBootstrap::setLoggedInUserHasShareLocationEnabled);
)

const std::vector<std::string>& OFBootstrap::textElements() {
    // Spelled as in the server's reply; the underscores also mark where the setter's name takes a
    // capital.
    static const std::vector<std::string> names = {
        "minimum_vuzovedev_version_supported",
        "polling_frequency_in_chat",
        "polling_frequency_default",
        "logged_in_user_has_set_name",
        "logged_in_user_has_friends",
        "logged_in_user_is_new_user",
        "access_token",
        "access_token_secret",
        "logged_in_user_has_http_basic_credential",
        "logged_in_user_has_fbconnect_credential",
        "logged_in_user_has_twitter_credential",
        "client_application_id",
        "client_application_icon_url",
        "unviewed_challenges_count",
        "pending_friends_count",
        "ims_unread_count",
        "subscribed_threads_unread_count",
        "invites_unread_count",
        "unfulfilled_invites_count",
        "topic_app_suggestions_id",
        "initial_dashboard_screen",
        "initial_dashboard_modal_content_url",
        "initialize_presence_service",
        "pipe_http_over_presence_service",
        "presence_queue",
        "logged_in_user_has_share_location_enabled"
    };
    return names;
}

NSDictionary* OFBootstrap::dataDictionary() const {
    // Made once, on the first call, and shared by every instance; the retain keeps it beyond the
    // current autorelease pool.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        // Nested elements name the class to build, since their content is a resource of its own
        // and not a text.
        m->setObject(OFResourceField::nestedResourceSetter(sel("setGameProfilePageInfo:"), nullptr,
                                                           OFGameProfilePageInfo::staticClass()),
                     "game_profile_page_info");
        m->setObject(OFResourceField::nestedResourceSetter(sel("setUser:"), nullptr, OFUser::staticClass()), "user");
        for (const std::string& name : textElements()) {
            std::string setter = "set";
            // Starts true so that the first letter is raised as well as each letter after an
            // underscore.
            bool upper = true;
            for (char c : name) {
                if (c == '_') {
                    upper = true;
                    continue;
                }
                // For "ims_unread_count" this gives "setImsUnreadCount"; a final "url" becomes
                // "Url", not "URL". The cast to unsigned char is needed because toupper is
                // undefined for negative values.
                setter += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                upper = false;
            }
            m->setObject(OFResourceField::fieldSetter(sel(setter + ":")), name);
        }
        return m;
    }();
    return map;
}

// Replaces the value of a known element in place, so each name occurs once in texts_ and the last
// value set wins.
void OFBootstrap::setText(const std::string& element, const std::string& value) {
    for (auto& [name, text] : texts_)
        if (name == element) {
            text = value;
            return;
        }
    texts_.emplace_back(element, value);
}

// An element that was never set and one set to an empty text both read as "", so callers cannot
// tell them apart.
std::string OFBootstrap::text(const std::string& element) const {
    for (auto& [name, text] : texts_)
        if (name == element) return text;
    return "";
}

bool OFBootstrap::flag(const std::string& element) const { return boolFromString(text(element)); }

// Accepts a text only when it is a decimal number to its very end: "12" gives 12, while "12x",
// "abc" and a missing element give 0.
uint32_t OFBootstrap::count(const std::string& element) const {
    std::string t = text(element);
    char* end = nullptr;
    unsigned long long v = std::strtoull(t.c_str(), &end, 10);
    // The minus sign needs its own test because strtoull accepts it and wraps around: "-1" would
    // otherwise come out as 4294967295.
    if (t.empty() || (end && *end != '\0') || t[0] == '-') return 0;
    return static_cast<uint32_t>(v);
}
