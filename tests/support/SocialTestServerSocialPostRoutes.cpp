// The social post's routes: the player's linked networks ("users_credentials"),
// the game's named pictures ("notification_images/show.xml") and the post
// itself ("notifications.xml"), answered as the test scripted them.
#include <memory>
#include <mutex>
#include <string>

#include "SocialTestServer.h"

// Turns the script into three routes. Everything a handler needs is copied at install, so the
// script may be changed or destroyed afterwards without affecting the replies.
void installSocialPostRoutes(SocialTestServer& server, const SocialPostScript& script) {
    using S = SocialTestServer;
    // Built once here, so every player gets the same list of linked networks.
    std::vector<std::string> credentials;
    for (const std::string& type : script.linked)
        credentials.push_back("<users_credential>" + S::element("credential_type", type) +
                              S::element("is_linked", "1") + "</users_credential>");
    server.route("GET", "/users_credentials", [credentials](const S::LoggedRequest&, const std::string& userId) {
        if (userId.empty()) return S::Reply{401, "<error>no player</error>"};
        return S::Reply{200, S::list("users_credentials", credentials)};
    });
    const auto images = script.images;
    server.routeMatching("GET", "/client_applications/[^/]+/notification_images/show\\.xml",
                         [images](const S::LoggedRequest& r, const std::string&) {
                             // The name must match exactly; an unknown one gets the 404 below.
                             auto it = images.find(r.param("image_name"));
                             if (it == images.end()) return S::Reply{404, "<errors><error reason=\"no image\"/></errors>"};
                             return S::Reply{200, S::list("image_urls", {"<image_url>" + S::element("url", it->second) +
                                                                         "</image_url>"})};
                         });
    // The answers in turn; the last one answers every later post.
    struct Turns {
        std::mutex lock;
        std::size_t next = 0;
    };
    // A mutex cannot be copied, so the handler holds it through a shared pointer, and copies of
    // the handler share one position.
    auto turns = std::make_shared<Turns>();
    const auto replies = script.replies;
    server.route("POST", "/notifications.xml", [turns, replies](const S::LoggedRequest&, const std::string& userId) {
        if (userId.empty()) return S::Reply{401, "<error>no player</error>"};
        // Must come before the index below, where size() - 1 would wrap round for an empty list.
        if (replies.empty()) return S::Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources></resources>"};
        std::lock_guard<std::mutex> guard(turns->lock);
        // With two replies the index runs 0, 1, 1 and so on, because min holds it at the last one
        // while next keeps counting.
        const auto& [status, body] = replies[std::min(turns->next, replies.size() - 1)];
        ++turns->next;
        return S::Reply{status, body};
    });
}
