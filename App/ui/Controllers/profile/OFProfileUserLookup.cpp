/*
 * Passes the two outcomes of a player lookup, named by selector, on to static methods of
 * OFProfileController and keeps nothing itself.
 */
#include "OFProfileUserLookup.h"

#include "OFProfileController.h"

NS_IMPLEMENT_CLASS(OFProfileUserLookup, NSObject,
    cls.method("found:", &OFProfileUserLookup::found);
    cls.method("failed", &OFProfileUserLookup::failed);
)

void OFProfileUserLookup::found(NSObject* series) { OFProfileController::showProfileForPaginatedSeries(series); }

void OFProfileUserLookup::failed() { OFProfileController::failedToLoadUser(); }
