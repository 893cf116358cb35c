// The account's own name: "users/update_name.xml" (user[name], id "me")
// renames the caller. An empty name, one longer than 30 characters, or one
// another player has is refused with the field's error, as the service does.
#include <string>

#include "SocialTestServer.h"

void installAccountNameRoutes(SocialTestServer& server) {
    SocialTestServer* s = &server;
    server.route("POST", "/users/update_name.xml", [s](const SocialTestServer::LoggedRequest& r, const std::string& caller) {
        using E = SocialTestServer;
        auto refuse = [](const std::string& reason) {
            return E::Reply{422, "<errors><error field=\"name\" reason=\"" + E::escape(reason) + "\"/></errors>"};
        };
        const std::string id = r.param("id") == "me" ? caller : r.param("id");
        const std::string name = r.param("user[name]");
        if (id.empty() || id != caller) return E::Reply{401, "<error>not yours</error>"};
        if (name.empty()) return refuse("can't be blank");
        if (name.size() > 30) return refuse("is too long (maximum is 30 characters)");
        E::User me{id, name, 0};
        bool found = false;
        for (const E::User& u : s->users()) {
            if (u.id != id && u.name == name) return refuse("has already been taken");
            if (u.id == id) {
                me.gamerScore = u.gamerScore;
                found = true;
            }
        }
        if (!found) return E::Reply{404, "<error>no such user</error>"};
        s->addUser(me);
        return E::Reply{200, E::userXml(me)};
    });
}
