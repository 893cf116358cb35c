#pragma once
// A world to try the game in, read from a data file of the server's own
// (JSON; tests/fixtures/social-world/world.json is the project's), by
// SocialTestServerWorld.cpp. Seeding a new server's database stores what the
// database keeps (players, definitions, scores, unlocks, the files it serves
// and the world itself); every start of the server then fills the route
// families from the stored world, and each player who joins (or joined
// before) gets the player's part: friends both ways, requests, challenges
// received, a conversation, the inbox.
//
// In the file "@player" names that player; paths that start with "/" are
// this server's own and are answered with its address.
#include <string>

#include "SocialTestServer.h"
#include "SocialTestServerRouteList.h"

namespace SocialTestServerWorld {
// False when the database holds no world yet.
bool seeded(const SocialTestServer& server);
// Stores the world file (and the files it names, beside it) in the
// database. Throws std::runtime_error with the reason when it cannot.
void seed(SocialTestServer& server, const std::string& worldFile);
// What the families need when installed, from the stored world.
SocialTestServerRouteOptions routeOptions(const SocialTestServer& server);
// Fills the installed families from the stored world and watches for new players.
void apply(SocialTestServer& server, SocialTestServerRoutes& routes);
}  // namespace SocialTestServerWorld
