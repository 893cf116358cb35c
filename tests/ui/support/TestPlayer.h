#pragma once
// A player who approved the network and logged in before (user "77", the
// access token kept); `online` says whether this session's login went through.
#include "OFProvider.h"
#include "OFUser.h"
#include "VuzoVedev.h"

inline void signInTestPlayer(bool online) {
    VuzoVedev::setUserApprovedRivor();
    OFUser* user = NSCreate<OFUser>();
    user->setResourceId("77");
    VuzoVedev::setLocalUser(user);
    OFProvider* provider = OFProvider::providerWithProductKey("key", "secret");
    provider->setAccessToken("token", "secret");
    VuzoVedev::setProvider(provider);
    VuzoVedev::setSuccessfullyBootstrapped(online);
    // As the login and the logout leave the dashboard.
    if (online) VuzoVedev::switchToOnlineDashboard();
    else VuzoVedev::switchToOfflineDashboard();
}
