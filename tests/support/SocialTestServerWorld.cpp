/*
 * Fills a test server from a JSON description of players, games, scores, forums and more. seed()
 * reads the file, puts the lasting records into the server and stores the JSON text as a document.
 * routeOptions() and apply() then work from that stored text, so they need seed() to have run but
 * not the original file. apply() loads what the route objects hold, which takes routes already
 * installed. Entries naming "@player" are kept back and applied once for each device player,
 * present or future.
 */
#include "SocialTestServerWorld.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "SocialTestServerJson.h"

namespace {

// The document under this name is both the source for apply() and the sign that the server has
// been seeded.
const char* const kWorldDocument = "world";
// Prefix for the stored bytes of served files, which keeps them apart from the world document.
const char* const kFilePrefix = "file:";

// Picks the content type from the last extension only, and case matters: ".PNG" falls through to
// the plain byte type.
std::string worldFileType(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".html" || ext == ".iphone") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

SocialJson storedWorld(const SocialTestServer& server) {
    std::string text;
    // A server without a world gives a null value, which callers test with isNull() before reading
    // on.
    if (!server.document(kWorldDocument, text)) return SocialJson();
    return SocialJson::parse(text);
}

// A path of this server made whole; anything else as it is.
std::string worldUrl(const SocialTestServer& server, const std::string& url) {
    // "/icons/a.png" becomes a full address on this server, while an empty text stays empty, so a
    // missing icon does not turn into a link.
    return !url.empty() && url[0] == '/' ? server.absoluteUrl(url) : url;
}

// "@player" stands for the player the part is applied for.
std::string worldWho(const SocialJson& value, const std::string& player) {
    const std::string who = value.text();
    return who == "@player" ? player : who;
}

// Turns a JSON list into its items' texts, keeping their order.
std::vector<std::string> worldTexts(const SocialJson& list) {
    std::vector<std::string> out;
    for (const SocialJson& item : list.items()) out.push_back(item.text());
    return out;
}

// Looks a game up by id among the world's games. An id not listed there still gives a usable
// entry, with the id as its name and no icon, store or friends.
DiscoveryRoutes::Game worldGame(const SocialTestServer& server, const SocialJson& games, const std::string& id) {
    for (const SocialJson& g : games.items())
        if (g["id"].text() == id)
            return {id, g["name"].text(), worldUrl(server, g["icon"].text()), g["store"].text(),
                    static_cast<int>(g["friends"].integer()), {}};
    return {id, id, "", "", 0, {}};
}

std::string worldUserName(const SocialTestServer& server, const std::string& id) {
    for (const auto& u : server.users())
        if (u.id == id) return u.name;
    // Someone the server does not know is still given a name: id 42 becomes "Player 42".
    return "Player " + id;
}

// The player's part: friends both ways and requests, challenges to and from
// the player, a conversation with its inbox entry.
void applyForPlayer(SocialTestServer& server, SocialTestServerRoutes& routes, const SocialJson& world,
                    const std::string& player) {
    // Ages in the file are relative, so they are counted back from the moment this player is
    // added.
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const SocialJson& f : world["follows"].items()) {
        const auto pair = f.items();
        // A follow is a pair of follower and followed; an entry of any other length is skipped.
        if (pair.size() != 2) continue;
        const std::string a = worldWho(pair[0], player), b = worldWho(pair[1], player);
        // Only pairs that involve this player are added here; apply() adds those between other
        // players.
        if (a == player || b == player) server.addFollow(a, b);
    }
    for (const SocialJson& c : world["challenges"].items()) {
        const std::string from = worldWho(c["from"], player);
        // The player's id is appended so that each player gets a separate challenge: "c1" becomes
        // "c1-7" for player 7 and "c1-8" for player 8.
        const std::string id = c["id"].text() + "-" + player;
        routes.challenges->addChallenge({id, c["definition"].text(), from, c["description"].text(),
                                         c["message"].text(), c["data"].text()});
        int n = 0;
        for (const SocialJson& r : c["records"].items()) {
            // Records are numbered from 1 within their challenge, so the first one of "c1-7" is
            // "c1-7-1".
            ChallengeRoutes::Record record(id + "-" + std::to_string(++n), id, worldWho(r["to"], player),
                                           r["result"].text(), r["completed"].boolean(),
                                           static_cast<int>(r["attempts"].integer()), r["viewed"].boolean(),
                                           r["result_text"].text());
            routes.challenges->addRecord(record);
        }
    }
    for (const SocialJson& c : world["conversations"].items()) {
        const std::string other = worldWho(c["with"], player);
        // This id links the lines said below with the inbox entry, so both must use the same one.
        const std::string id = routes.conversations->conversationBetween(player, other);
        std::string last;
        for (const SocialJson& line : c["lines"].items()) {
            // After the loop this holds the final line, which becomes the inbox summary; a
            // conversation without lines has an empty one.
            last = line["body"].text();
            // Minutes become seconds: 5 minutes ago is now - 300.
            routes.conversations->say(id, worldWho(line["from"], player), last,
                                      now - line["minutes_ago"].integer() * 60);
        }
        InboxRoutes::Subscription s;
        s.discussionId = id;
        s.conversation = true;
        // Set before otherUserName, which copies it below.
        s.title = worldUserName(server, other);
        s.summary = last;
        s.unread = static_cast<int>(c["unread"].integer());
        s.otherUserId = other;
        s.otherUserName = s.title;
        // If the other player is not among the server's users, the picture address keeps its
        // default.
        for (const auto& u : server.users())
            if (u.id == other) s.otherUserPictureUrl = u.pictureUrl;
        routes.inbox->add(s);
    }
}

}  // namespace

// seed() stores this document as its last step, so true means that seeding ran to the end.
bool SocialTestServerWorld::seeded(const SocialTestServer& server) {
    std::string text;
    return server.document(kWorldDocument, text);
}

// Loads a world file into the server. Throws std::runtime_error if that file or one it lists
// cannot be opened, leaving whatever was added before that point in place.
void SocialTestServerWorld::seed(SocialTestServer& server, const std::string& worldFile) {
    std::ifstream in(worldFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + worldFile);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const SocialJson world = SocialJson::parse(text);
    // Listed files are found relative to the world file's own folder, not the working directory.
    const std::filesystem::path folder = std::filesystem::path(worldFile).parent_path();

    for (const SocialJson& f : world["files"].items()) {
        const std::string source = (folder / f["file"].text()).string();
        std::ifstream file(source, std::ios::binary);
        if (!file) throw std::runtime_error("cannot read " + source);
        // The bytes are kept under the path they will be served at, so apply() can serve them
        // without the source files.
        server.storeDocument(kFilePrefix + f["path"].text(), {std::istreambuf_iterator<char>(file), {}});
    }
    for (const SocialJson& u : world["users"].items())
        server.addUser({u["id"].text(), u["name"].text(), static_cast<int>(u["gamer_score"].integer()),
                        u["picture"].text()});
    // A board that does not say otherwise is descending.
    for (const SocialJson& b : world["leaderboards"].items())
        server.defineLeaderboard({b["id"].text(), b["name"].text(), b["descending"].boolean(true)});
    for (const SocialJson& a : world["achievements"].items())
        server.defineAchievement({a["id"].text(), a["title"].text(), a["description"].text(),
                                  static_cast<int>(a["gamerscore"].integer())});
    for (const SocialJson& g : world["games"].items()) {
        // The short name falls back to the full name. The booleans are passed by position, so
        // their order must match the fields of GameProfileDefinition.
        GameProfileDefinition game{g["id"].text(), g["name"].text(), g["short_name"].text(g["name"].text()),
                                   g["leaderboards"].boolean(), g["achievements"].boolean(),
                                   g["challenges"].boolean(), g["owned"].boolean(), g["icon"].text()};
        defineGameProfile(server, game);
    }
    // These records hold text fields only, so the flag is written as "1" or "0".
    for (const SocialJson& d : world["challenge_definitions"].items())
        server.define("challenge_definition", d["id"].text(),
                      {{"title", d["title"].text()},
                       {"app_id", d["game"].text()},
                       {"multi_attempt", d["multi_attempt"].boolean() ? "1" : "0"},
                       {"icon_url", d["icon"].text()}});
    // Only the score itself is added here; its date and place are set by apply().
    for (const SocialJson& s : world["scores"].items())
        server.addScore({s["user"].text(), s["board"].text(), s["score"].integer(), s["display"].text()});
    // Without a percentage the achievement counts as fully unlocked, at 100.
    for (const SocialJson& a : world["unlocked"].items())
        server.setAchievement({a["user"].text(), a["achievement"].text(), a["percent"].number(100)});
    // Stored last, so an exception earlier leaves seeded() false. The original text is kept, to be
    // parsed again by routeOptions() and apply().
    server.storeDocument(kWorldDocument, text);
}

// Gives the options the routes should be installed with; without a world they are the defaults.
SocialTestServerRouteOptions SocialTestServerWorld::routeOptions(const SocialTestServer& server) {
    SocialTestServerRouteOptions options;
    const SocialJson world = storedWorld(server);
    if (world.isNull()) return options;
    // The default game id is passed as the fallback, so a world that names no game keeps it.
    options.gameId = world["game_id"].text(options.gameId);
    // The world's own game goes first; the loop then adds the others and skips it, so it is not
    // listed twice.
    options.fanClubGames = {options.gameId};
    for (const SocialJson& g : world["games"].items())
        if (g["id"].text() != options.gameId) options.fanClubGames.push_back(g["id"].text());
    for (const SocialJson& d : world["invite_definitions"].items())
        options.inviteDefinitions.push_back({d["id"].text(), d["identifier"].text(), d["icon"].text(),
                                             d["incentive"].text(), d["message"].text()});
    return options;
}

// Puts the world's content into the installed routes and arranges the player's part. Does nothing
// when no world is stored.
void SocialTestServerWorld::apply(SocialTestServer& server, SocialTestServerRoutes& routes) {
    const SocialJson world = storedWorld(server);
    if (world.isNull()) return;
    // Read once, so that every age in this pass counts back from the same moment.
    const long long now = static_cast<long long>(std::time(nullptr));

    // Files and pages.
    for (const SocialJson& f : world["files"].items()) {
        const std::string path = f["path"].text();
        std::string bytes;
        // A listed file whose bytes were never stored is left out.
        if (server.document(kFilePrefix + path, bytes)) server.servePage(path, bytes, worldFileType(path));
    }
    for (const auto& [path, html] : world["open_pages"].members()) server.servePage(path, html.text());
    for (const auto& [path, html] : world["pages"].members()) {
        // Copied into the handler, because the parsed world is local and gone by the time a
        // request comes.
        const std::string body = html.text();
        server.route("GET", path, [body](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply{200, body, "text/html; charset=utf-8"};
        });
    }
    // Without a ticker in the world, the lines already installed stay; an empty list in the world
    // replaces them with none.
    if (!world["ticker"].isNull()) installTickerRoutes(server, worldTexts(world["ticker"]));

    // Players as the other players' lists show them.
    for (const SocialJson& u : world["users"].items()) {
        const std::string id = u["id"].text();
        routes.friends->setOnline(id, u["online"].boolean());
        // The friends and forum routes each keep their own record of the last game, so both are
        // told.
        if (!u["last_played"].isNull()) {
            routes.friends->setLastPlayedGame(id, u["last_played"].text());
            routes.forums->setLastPlayedGame(id, u["last_played"].text());
        }
        for (const std::string& game : worldTexts(u["plays"])) routes.friends->setPlaysGame(id, game);
        if (!u["game_points"].isNull()) routes.friends->setGamePoints(id, static_cast<int>(u["game_points"].integer()));
    }
    for (const SocialJson& f : world["follows"].items()) {
        const auto pair = f.items();
        // Pairs with "@player" wait for applyForPlayer(), since the placeholder is not a real id
        // and there may be no player yet.
        if (pair.size() == 2 && pair[0].text() != "@player" && pair[1].text() != "@player")
            server.addFollow(pair[0].text(), pair[1].text());
    }

    // When and where the scores were made.
    for (const SocialJson& s : world["scores"].items()) {
        // Rebuilt from the same four fields that seed() gave to addScore(), so that it describes
        // the same score.
        const SocialTestServer::Score score{s["user"].text(), s["board"].text(), s["score"].integer(), s["display"].text()};
        // 86400 is the seconds in a day, so a score from 2 days ago is dated now - 172800. Without
        // "days_ago" the date is the present.
        server.setScoreDate(score, static_cast<double>(now - s["days_ago"].integer() * 86400));
        // The latitude alone decides whether the score has a place.
        if (!s["lat"].isNull()) server.setScorePlace(score, s["lat"].number(), s["lng"].number());
    }

    // Challenges: the record per type; the challenges themselves are the player's part.
    for (const SocialJson& s : world["challenge_stats"].items())
        routes.challenges->setStats({s["definition"].text(), static_cast<int>(s["wins"].integer()),
                                     static_cast<int>(s["losses"].integer()), static_cast<int>(s["ties"].integer())});

    // Forums.
    const SocialJson& forums = world["forums"];
    // Used below for topics and announcements that name no game, and for the bootstrap profile.
    const std::string gameId = world["game_id"].text("100000");
    for (const SocialJson& topic : forums["topics"].items()) {
        // Added before its threads, and each thread before its posts, because the children refer
        // to their parent's id.
        routes.forums->addTopic({topic["id"].text(), topic["game"].text(gameId), topic["title"].text()});
        for (const SocialJson& thread : topic["threads"].items()) {
            const std::string threadId = thread["id"].text();
            routes.forums->addThread({threadId, topic["id"].text(), thread["subject"].text(), thread["locked"].boolean(),
                                      thread["sticky"].boolean()});
            int n = 0;
            // Post ids are made from the thread's: the first post of "t1" is "t1-1". The count
            // restarts for each thread.
            for (const SocialJson& post : thread["posts"].items())
                routes.forums->addPost({threadId + "-" + std::to_string(++n), threadId, post["author"].text(),
                                        post["body"].text()});
        }
    }
    for (const SocialJson& a : forums["announcements"].items())
        routes.forums->addAnnouncement({a["id"].text(), a["game"].text(gameId), a["title"].text(), a["body"].text(),
                                        now - a["days_ago"].integer() * 86400, a["locked"].boolean()});
    // These entries point at forum threads and are added once, unlike the conversation entries,
    // which are made for each player.
    for (const SocialJson& s : world["inbox_threads"].items()) {
        InboxRoutes::Subscription sub;
        sub.discussionId = s["thread"].text();
        sub.title = s["title"].text();
        sub.summary = s["summary"].text();
        sub.unread = static_cast<int>(s["unread"].integer());
        sub.topicId = s["topic"].text();
        routes.inbox->add(sub);
    }

    // Chat.
    const SocialJson& chat = world["chat"];
    for (const SocialJson& d : chat["definitions"].items())
        routes.chat->addDefinition({d["id"].text(), d["name"].text(), d["type"].text()});
    // A room that gives no capacity holds 20.
    for (const SocialJson& r : chat["rooms"].items())
        routes.chat->addRoom({r["id"].text(), r["definition"].text(), r["name"].text(), r["type"].text(),
                              static_cast<int>(r["users"].integer()), static_cast<int>(r["capacity"].integer(20))});
    for (const SocialJson& line : chat["lines"].items())
        routes.chat->say({line["user"].text(), line["message"].text()});

    // Invitations to the player.
    for (const SocialJson& i : world["invites"].items())
        routes.receivedInvites->add({i["id"].text(), i["from"].text(), i["game"].text(), i["message"].text(),
                                     false, false});

    // Settings.
    std::vector<SettingRoutes::Section> sections;
    for (const SocialJson& s : world["settings"].items()) {
        SettingRoutes::Section section;
        section.title = s["title"].text();
        for (const SocialJson& r : s["rows"].items()) {
            SettingRoutes::Row row;
            row.id = r["id"].text();
            row.key = r["key"].text();
            row.name = r["name"].text();
            row.value = r["value"].text();
            // The same default as Row itself, repeated because this assignment would otherwise
            // replace it with empty text.
            row.valueType = r["type"].text("bool");
            row.controllerName = r["controller"].text();
            row.settingTitle = r["title"].text();
            row.selectorToCall = r["selector"].text();
            section.rows.push_back(row);
        }
        sections.push_back(section);
    }
    // A world without settings leaves any sections the test has set, instead of clearing them.
    if (!sections.empty()) routes.settings->setSections(sections);

    // Where profile pictures come from.
    std::vector<ProfilePictureRoutes::Credential> sources;
    // A source counts as linked unless the world says it is not.
    for (const SocialJson& c : world["profile_picture_sources"].items())
        sources.push_back({c["type"].text(), c["linked"].boolean(true), worldUrl(server, c["picture"].text()),
                           c["updated_at"].text()});
    if (!sources.empty()) routes.profilePictures->setCredentials(sources);

    // Games to discover.
    const SocialJson& discovery = world["discovery"];
    const SocialJson& games = world["games"];
    std::vector<DiscoveryRoutes::Category> categories;
    for (const SocialJson& c : discovery["categories"].items())
        categories.push_back({c["name"].text(), c["subtext"].text(), c["secondary"].text(),
                              worldUrl(server, c["icon"].text()), c["action"].text(), c["title"].text()});
    // Set even when empty, unlike the settings and picture sources above.
    routes.discovery->setCategories(categories);
    for (const auto& [name, page] : discovery["pages"].members()) {
        std::vector<SocialTestServer::Section> sections;
        for (const SocialJson& s : page.items()) {
            SocialTestServer::Section section{s["name"].text(), s["identifier"].text(), {}, ""};
            // Games come before news in a section, whatever their order in the file. An id missing
            // from the world's games is still shown, under the id itself.
            for (const std::string& id : worldTexts(s["games"]))
                section.elements.push_back(DiscoveryRoutes::gameXml(worldGame(server, games, id)));
            for (const SocialJson& n : s["news"].items())
                section.elements.push_back(DiscoveryRoutes::newsXml(n["id"].text(), n["title"].text(),
                                                                    n["subtitle"].text(),
                                                                    worldUrl(server, n["icon"].text())));
            sections.push_back(section);
        }
        routes.discovery->setPage(name, sections);
    }
    std::vector<DiscoveryRoutes::Game> friendsGames;
    for (const std::string& id : worldTexts(discovery["friends_games"])) friendsGames.push_back(worldGame(server, games, id));
    routes.discovery->setFriendsGames(friendsGames);
    for (const auto& [user, list] : discovery["games_of"].members()) {
        // The "@player" entry is handled in forPlayer below, where the real id is known.
        if (user == "@player") continue;
        std::vector<DiscoveryRoutes::Game> of;
        for (const std::string& id : worldTexts(list)) of.push_back(worldGame(server, games, id));
        routes.discovery->setGamesOf(user, of);
    }

    // The bootstrap tells the game its own page (which of its features the dashboard shows).
    SocialTestServer::BootstrapPlan plan;
    // The rest of the plan keeps its defaults; only the inner XML is filled in.
    plan.innerXml = gameProfileXml(server, gameId);
    server.setBootstrapPlan(plan);

    // The player's part, for those who joined before and those who join now.
    auto forPlayer = [&server, routes, world](const std::string& player) mutable {
        // The routes and the world are held as copies, since this can run long after apply()
        // returns. The server is held by reference, so it must still exist then. The lambda is
        // mutable because applyForPlayer() takes the routes by non-const reference.
        applyForPlayer(server, routes, world, player);
        std::vector<DiscoveryRoutes::Game> mine;
        for (const std::string& id : worldTexts(world["discovery"]["games_of"]["@player"]))
            mine.push_back(worldGame(server, world["games"], id));
        // Without games for "@player", nothing is set for this player, so an entry given under the
        // player's own id stays.
        if (!mine.empty()) routes.discovery->setGamesOf(player, mine);
    };
    for (const std::string& player : server.deviceUserIds()) forPlayer(player);
    // Registered for players who join later, who then get their own challenges, conversations and
    // follows just like those handled in the loop above.
    server.onNewPlayer(forPlayer);
}
