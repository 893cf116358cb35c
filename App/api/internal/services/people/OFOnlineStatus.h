#pragma once
// Whether a player is online, made by the client itself (never read from a
// reply) for the conversation screen's status row.
#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFUser.h"

class OFOnlineStatus : public OFResource {
    NS_CLASS(OFOnlineStatus, OFResource)

    bool initWithUser(OFUser* user, bool online);
    static OFOnlineStatus* statusWithUser(OFUser* user, bool online);

    OFUser* user() const { return mUser; }
    void setUser(OFUser* user) { mUser = user; }
    bool isOnline() const { return mIsOnline; }

private:
    Ref<OFUser> mUser;
    bool mIsOnline = false;
};
