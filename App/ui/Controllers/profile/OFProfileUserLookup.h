#pragma once
// Looks a player up by id for OFProfileController::showProfileForUserId and
// opens the page when the answer comes; lives until then.
#include "Foundation/NSObject.h"

class OFProfileUserLookup : public NSObject {
    NS_CLASS(OFProfileUserLookup, NSObject)

    void found(NSObject* series);
    void failed();
};
