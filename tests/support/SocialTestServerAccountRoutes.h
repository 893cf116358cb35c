#pragma once
// Logging in and linking credentials, for the account set-up forms
// (SocialTestServerAccountRoutes.cpp): a test installs them on its server and
// adds the accounts that can log in.
//
//   POST /session.xml               logs the device in with a credential:
//                                   credential_type "http_basic" (credential[email],
//                                   credential[password]), "twitter" (credential[username],
//                                   credential[password]) or "fbconnect" (credential[fbuid]);
//                                   the device's udid is bound to the account, so the next
//                                   bootstrap is that player's. A wrong one: 422 with a
//                                   "base" error.
//   POST /users_credentials.xml     links a credential to the caller's account (the caller
//                                   is the access token's owner); one already linked to
//                                   another account: 422 with a field error.
//   POST /extended_credentials.xml  marks the caller's Facebook credential as allowed to post
//                                   ("credential[fbuid]"), or with credential_type "twitter"
//                                   its Twitter credential when "credential[password]" is its
//                                   password (else 422 with a field error).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class AccountRoutes {
public:
    struct Credential {
        std::string type;   // "http_basic", "twitter", "fbconnect"
        std::string login;  // e-mail, Twitter user name or Facebook user id
        std::string password;
        std::string userId;
        bool extended = false;  // the server may post with it
    };
    void addCredential(const Credential& credential);
    std::vector<Credential> credentials() const;

    static constexpr const char* kWrongLogin = "The login or password you entered is incorrect.";
    static constexpr const char* kTaken = "is already linked to another account";

private:
    friend std::shared_ptr<AccountRoutes> installAccountRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::vector<Credential> credentials_;
};

std::shared_ptr<AccountRoutes> installAccountRoutes(SocialTestServer& server);
