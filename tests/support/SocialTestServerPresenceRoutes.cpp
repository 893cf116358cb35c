// The presence half of the loopback server: "presence/queue.xml" hands the
// signed-in player a private queue name of its own, "presence-<user>-<n>".
#include <atomic>

#include "SocialTestServer.h"

void installPresenceRoutes(SocialTestServer& server) {
    server.route("POST", "/presence/queue.xml", [](const SocialTestServer::LoggedRequest&, const std::string& userId) {
        static std::atomic<int> counter{0};
        const std::string name = "presence-" + userId + "-" + std::to_string(++counter);
        return SocialTestServer::Reply{
            200, SocialTestServer::list("resources", {"<presence_queue><name>" + name + "</name></presence_queue>"})};
    });
}
