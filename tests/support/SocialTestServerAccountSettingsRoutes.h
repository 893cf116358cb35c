#pragma once
// The account's settings and the device's parental controls, for the
// settings forms and the removal screens (SocialTestServerAccountSettingsRoutes.cpp):
// a test installs them on its server and gives the accounts their e-mail
// logins and linked networks.
//
//   GET  /http_basic_credentials/me.xml              the caller's e-mail login
//                                                    (404 without one)
//   POST /http_basic_credentials/update_email.xml    http_basic_credential[email], id "me":
//                                                    a blank, malformed or taken address is
//                                                    refused with the field's error
//   POST /http_basic_credentials/update_password.xml http_basic_credential[old_password],
//                                                    [password], [password_confirmation]:
//                                                    a wrong old password or a confirmation
//                                                    that differs is refused; an empty new
//                                                    password leaves the password as it was
//   POST /support/do_pw_reset.xml                    id = the player: a new password is made
//                                                    and "mailed" (counted); an unknown id 404
//   POST   /xp/devices/UDID/parental_control         parental_control[password] and
//                                                    [password_confirmation]: turns the
//                                                    controls on; answers {"parental_control":
//                                                    {"enabled":true}}; a blank or differing
//                                                    pair is a 422 exception
//   DELETE /xp/devices/UDID/parental_control?password=...  turns them off with the password;
//                                                    a wrong one is a 422 exception
//   GET  /users_credentials/remove.xml               credential_type "TwitterCredential" or
//                                                    "FbconnectCredential": unlinks it from the
//                                                    caller; one not linked is refused
//   GET  /users/remove_from_device.xml               user_id, udid: the udid is no longer bound
//                                                    to that player
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "SocialTestServer.h"

class AccountSettingsRoutes {
public:
    struct EmailLogin {
        std::string email, password;
    };
    struct ParentalControls {
        bool enabled = false;
        std::string password;
    };
    void setEmailLogin(const std::string& userId, const EmailLogin& login);
    std::map<std::string, EmailLogin> emailLogins() const;
    // "TwitterCredential", "FbconnectCredential".
    void link(const std::string& userId, const std::string& credentialType);
    std::set<std::string> linked(const std::string& userId) const;
    std::map<std::string, ParentalControls> parentalControls() const;  // by udid
    void setParentalControls(const std::string& udid, const ParentalControls& controls);
    std::map<std::string, int> passwordResets() const;  // by user id

    static constexpr const char* kWrongPassword = "The password you entered is incorrect.";
    static constexpr const char* kMismatch = "doesn't match confirmation";

private:
    friend std::shared_ptr<AccountSettingsRoutes> installAccountSettingsRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::map<std::string, EmailLogin> emails_;
    std::map<std::string, std::set<std::string>> linked_;
    std::map<std::string, ParentalControls> controls_;
    std::map<std::string, int> resets_;
};

std::shared_ptr<AccountSettingsRoutes> installAccountSettingsRoutes(SocialTestServer& server);
