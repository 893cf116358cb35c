/*
 * Makes OFLeaderboard the resource type this service recognises in a reply.
 */
#include "OFLeaderboardService.h"

#include "OFLeaderboard.h"

NS_IMPLEMENT_CLASS(OFLeaderboardService, OFService)
OF_IMPLEMENT_SERVICE(OFLeaderboardService)

void OFLeaderboardService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFLeaderboard>(map); }
