#pragma once
// The bootstrap reply ("bootstrap"): the access token pair, the logged-in
// user, the game's profile, per-user flags and counts, the polling
// frequencies, the dashboard's first screen and the presence queue. Missing
// elements leave strings empty and numbers 0.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Ref.h"
#include "OFGameProfilePageInfo.h"
#include "OFResource.h"
#include "OFUser.h"

class OFBootstrap : public OFResource {
    NS_CLASS(OFBootstrap, OFResource)

    static std::string getResourceName() { return "bootstrap"; }
    std::string resourceName() const override { return getResourceName(); }
    NSDictionary* dataDictionary() const override;

    OFGameProfilePageInfo* gameProfilePageInfo() const { return gameProfilePageInfo_; }
    void setGameProfilePageInfo(OFResource* info) { gameProfilePageInfo_ = NSCast<OFGameProfilePageInfo>(info); }
    OFUser* user() const { return user_; }
    void setUser(OFResource* user) { user_ = NSCast<OFUser>(user); }

    // Text fields by element name ("" when absent).
    std::string text(const std::string& element) const;
    // The text as a boolean or a count (0 when not a number).
    bool flag(const std::string& element) const;
    uint32_t count(const std::string& element) const;

    const std::string accessToken() const { return text("access_token"); }
    const std::string accessTokenSecret() const { return text("access_token_secret"); }

    // What the reader calls for every text element of the reply.
    void setText(const std::string& element, const std::string& value);
    // The element names of the text fields, in the reply's table order.
    static const std::vector<std::string>& textElements();

    // The reader's setters, one per text element.
    void setMinimumVuzovedevVersionSupported(const std::string& v) { setText("minimum_vuzovedev_version_supported", v); }
    void setPollingFrequencyInChat(const std::string& v) { setText("polling_frequency_in_chat", v); }
    void setPollingFrequencyDefault(const std::string& v) { setText("polling_frequency_default", v); }
    void setLoggedInUserHasSetName(const std::string& v) { setText("logged_in_user_has_set_name", v); }
    void setLoggedInUserHasFriends(const std::string& v) { setText("logged_in_user_has_friends", v); }
    void setLoggedInUserIsNewUser(const std::string& v) { setText("logged_in_user_is_new_user", v); }
    void setAccessToken(const std::string& v) { setText("access_token", v); }
    void setAccessTokenSecret(const std::string& v) { setText("access_token_secret", v); }
    void setLoggedInUserHasHttpBasicCredential(const std::string& v) { setText("logged_in_user_has_http_basic_credential", v); }
    void setLoggedInUserHasFbconnectCredential(const std::string& v) { setText("logged_in_user_has_fbconnect_credential", v); }
    void setLoggedInUserHasTwitterCredential(const std::string& v) { setText("logged_in_user_has_twitter_credential", v); }
    void setClientApplicationId(const std::string& v) { setText("client_application_id", v); }
    void setClientApplicationIconUrl(const std::string& v) { setText("client_application_icon_url", v); }
    void setUnviewedChallengesCount(const std::string& v) { setText("unviewed_challenges_count", v); }
    void setPendingFriendsCount(const std::string& v) { setText("pending_friends_count", v); }
    void setImsUnreadCount(const std::string& v) { setText("ims_unread_count", v); }
    void setSubscribedThreadsUnreadCount(const std::string& v) { setText("subscribed_threads_unread_count", v); }
    void setInvitesUnreadCount(const std::string& v) { setText("invites_unread_count", v); }
    void setUnfulfilledInvitesCount(const std::string& v) { setText("unfulfilled_invites_count", v); }
    void setTopicAppSuggestionsId(const std::string& v) { setText("topic_app_suggestions_id", v); }
    void setInitialDashboardScreen(const std::string& v) { setText("initial_dashboard_screen", v); }
    void setInitialDashboardModalContentUrl(const std::string& v) { setText("initial_dashboard_modal_content_url", v); }
    void setInitializePresenceService(const std::string& v) { setText("initialize_presence_service", v); }
    void setPipeHttpOverPresenceService(const std::string& v) { setText("pipe_http_over_presence_service", v); }
    void setPresenceQueue(const std::string& v) { setText("presence_queue", v); }
    void setLoggedInUserHasShareLocationEnabled(const std::string& v) { setText("logged_in_user_has_share_location_enabled", v); }

private:
    Ref<OFGameProfilePageInfo> gameProfilePageInfo_;
    Ref<OFUser> user_;
    std::vector<std::pair<std::string, std::string>> texts_;
};
