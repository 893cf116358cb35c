#pragma once
// Players' pages, the accounts of a device and conversations, for the people
// screens (SocialTestServerPeopleRoutes.cpp): a test installs them on its
// server and sets what they answer.
//
//   GET  /profiles/ID/ (ID "me": the caller)  sections "friends" and "games";
//        friends counts the users ID follows plus the extra set here
//   GET  /profiles/viewed_own
//   GET  /users/ID/                           the user with the follow flags seen by the caller
//   GET  /users/for_device.xml?udid=          the device's accounts
//   GET  /users/remove_from_device.xml?user_id=&udid=
//   POST /discussions.xml (discussion[other_user_id])  one conversation "c-N"
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class PeopleRoutes {
public:
    // Counts the profile of that user answers (friends beyond its follows; games).
    void setProfileCounts(const std::string& userId, int extraFriends, int games);
    void setDeviceUsers(const std::vector<SocialTestServer::User>& users);
    std::vector<SocialTestServer::User> deviceUsers() const;
    // The other users of the conversations started, in order.
    std::vector<std::string> conversationsStarted() const;

private:
    friend std::shared_ptr<PeopleRoutes> installPeopleRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::map<std::string, std::pair<int, int>> counts_;
    std::vector<SocialTestServer::User> deviceUsers_;
    std::vector<std::string> conversations_;
};

std::shared_ptr<PeopleRoutes> installPeopleRoutes(SocialTestServer& server);
