/*
 * Pairs a player with an online flag fixed at creation; initialisation fails only if the base
 * class's does.
 */
#include "OFOnlineStatus.h"

NS_IMPLEMENT_CLASS(OFOnlineStatus, OFResource)

bool OFOnlineStatus::initWithUser(OFUser* user, bool online) {
    if (!init()) return false;
    mUser = user;
    mIsOnline = online;
    return true;
}

OFOnlineStatus* OFOnlineStatus::statusWithUser(OFUser* user, bool online) {
    return NSMakeAutoreleased<OFOnlineStatus>([&](OFOnlineStatus* s) { return s->initWithUser(user, online); });
}
