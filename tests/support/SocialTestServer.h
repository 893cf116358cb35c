#pragma once
// The loopback social-network server: the OAuth-signed XML interface the
// social client talks to, on 127.0.0.1, for tests and for a person running
// the game beside it (the program social_test_server).
//
// Every request is logged (method, path, parameters in the order sent,
// headers) and its OAuth 1.0 HMAC-SHA1 signature checked by code of its own:
// first by RFC 5849's rule (parameters percent-encoded, then sorted), then by
// the client's older rule (sorted as they stand, then encoded); the log says
// which rule verified. Parameters come from the query for GET, PUT and DELETE
// and from the body for POST (form or multipart, whose header may read
// "multipart/form-data, boundary=..."); each uploaded blob must carry its
// "<name>_signature". The consumer key and secret are the server's; tokens
// must be ones it issued; a nonce is accepted once in the server's life and a
// timestamp only within 300 s of its clock. Each refusal is a 401 whose
// reason is in the log.
//
// Faults can be set per path: a status, a dropped connection (before or
// after the status line), a delay, a malformed body, a "server_notification"
// added to the reply. The state (users, tokens, scores, achievements and the
// definitions: leaderboards, achievements, games' pages, challenge types)
// lives in SQLite: in memory for tests, in a file for the program. The route
// families a test or the program installs besides are in
// SocialTestServerRouteList.h.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <tuple>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HTTPTestServer.h"

struct sqlite3;

class SocialTestServer {
public:
    struct Options {
        std::string consumerKey = "test-product-key";
        std::string consumerSecret = "test-product-secret";
        // ":memory:" or a file path.
        std::string databasePath = ":memory:";
        int port = 0;  // 0: any free port
        // Misbehaving from this seed (0: never): about one signed request in
        // `misbehaveOneIn` is delayed, answered 500 or 401 before its route
        // runs, dropped, or answered with a truncated body after it ran.
        uint64_t misbehaveSeed = 0;
        int misbehaveOneIn = 6;
    };

    using Params = std::vector<std::pair<std::string, std::string>>;

    struct LoggedRequest {
        std::string method, path;
        Params parameters;  // decoded, in the order sent (blobs by name, value "<N bytes>")
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string rawQuery;  // as sent, before decoding
        bool verified = false;
        std::string rule;     // "rfc5849" or "unescaped" when verified
        std::string refusal;  // why it was refused, "" when it was not
        int status = 0;       // the status answered (0 for a dropped connection)
        Params blobBodies;    // uploaded blobs by name, their bytes
        std::string param(const std::string& name) const;  // first value, "" when absent
        bool hasParam(const std::string& name) const;
        std::string header(const std::string& name) const;
    };

    struct Reply {
        Reply(int status = 200, std::string body = "", std::string contentType = "application/xml; charset=utf-8")
            : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
        int status;
        std::string body;
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
    };
    // Answers a verified request; `userId` is the owner of its access token ("" without one).
    using Route = std::function<Reply(const LoggedRequest& request, const std::string& userId)>;

    struct Fault {
        int status = 0;                  // answered instead of the route's status (its body kept)
        bool dropConnection = false;     // closed without an answer
        bool dropAfterHeaders = false;   // status line and headers of `status` (or 200), then closed
        double delaySeconds = 0;
        double replyDelaySeconds = 0;    // the route runs (its state changes), then the answer waits
        bool malformedXml = false;       // a body that is not well-formed
        std::string serverNotification;  // a "server_notification" with this text, added to the reply
        bool beforeRoute = false;        // `status` answered without running the route (nothing changes)
        int times = -1;                  // how many requests it applies to (-1: all)
        // The route runs (its state changes), then the answer waits until the test
        // lets it go (releaseHeld, releaseAll) or the server stops (no answer then).
        bool hold = false;
    };

    struct User {
        std::string id, name;
        int gamerScore = 0;
        // A path on this server ("/pictures/mira.png") or an address; users() answers it whole.
        std::string pictureUrl = {};
    };
    struct Score {
        std::string userId, leaderboardId;
        int64_t score = 0;
        std::string displayText;
    };
    struct Achievement {
        std::string userId, achievementId;
        double percentComplete = 0;
    };
    struct Token {
        std::string token, secret;
    };

    SocialTestServer();
    explicit SocialTestServer(Options options);
    ~SocialTestServer();
    SocialTestServer(const SocialTestServer&) = delete;
    SocialTestServer& operator=(const SocialTestServer&) = delete;

    // "http://127.0.0.1:PORT/": what the client's "server-url" names.
    std::string url() const;
    int port() const { return http_->port(); }
    const Options& options() const { return options_; }
    // Another secret from now on (the key stays).
    void setConsumerSecret(const std::string& secret);

    void route(const std::string& method, const std::string& path, Route route);
    // A web page of the server's own, as a browser asks for it: answered to
    // GET without a signature, and logged like the rest.
    void servePage(const std::string& path, const std::string& html,
                   const std::string& contentType = "text/html; charset=utf-8");
    // "http://127.0.0.1:PORT/path" for a path of this server ("/path").
    std::string absoluteUrl(const std::string& path) const;
    // For paths with ids in them ("users/[^/]+/following.xml"): a whole-path
    // regular expression, tried in the order added when no exact route matches.
    void routeMatching(const std::string& method, const std::string& pattern, Route route);
    // The route installed for exactly this method and path (empty when none),
    // for a route that hands some requests on to the one it replaces.
    Route installedRoute(const std::string& method, const std::string& path) const;
    // The state the service routes keep (SocialTestServerServiceRoutes.cpp).
    struct ServiceState;
    std::map<std::pair<std::string, std::string>, std::string> cloudBlobs() const;  // (user, key) -> bytes
    std::set<std::pair<std::string, std::string>> follows() const;                 // (follower, followed)
    void addFollow(const std::string& follower, const std::string& followed);
    std::map<std::string, std::string> userSettings() const;                       // key -> value
    std::set<std::string> newsletterSubscriptions() const;
    void setNewsletterSubscribed(const std::string& clientApplicationId, bool subscribed);
    std::set<std::string> announcementsRead() const;
    std::map<std::string, std::string> challengeResults() const;                   // challenges_user id -> result
    std::vector<Params> challengesSent() const;
    void setFault(const std::string& path, Fault fault);
    void clearFaults();

    std::vector<LoggedRequest> requestLog() const;
    std::vector<LoggedRequest> requestsTo(const std::string& path) const;
    void clearLog();
    // Waits until `count` requests to the path are logged; false after `seconds`.
    bool waitForRequests(const std::string& path, std::size_t count, double seconds = 10) const;

    // Answers kept back by a `hold` fault. A request is logged only as it is
    // answered, so "it is in flight" is told by these, never by the log.
    // How many answers to the path wait now.
    std::size_t heldCount(const std::string& path) const;
    // Waits until `count` answers to the path wait; false after `seconds`.
    bool waitHeld(const std::string& path, std::size_t count = 1, double seconds = 30) const;
    // Lets the answers waiting now go (those held later wait in turn).
    void releaseHeld(const std::string& path);
    void releaseAll();
    // How long an answer waits at most when nobody lets it go.
    static constexpr double kHoldLimitSeconds = 120;

    // --- state ------------------------------------------------------------------
    // Definitions the routes serve (leaderboards, achievements, games' pages,
    // challenge types) by kind, each an id with named fields, kept in the
    // database so that they outlive the process. Defining an id again
    // changes its fields and keeps its place.
    void define(const std::string& kind, const std::string& id, const Params& fields);
    std::vector<std::pair<std::string, Params>> definitions(const std::string& kind) const;
    // The first value of the field ("" when absent).
    static std::string field(const Params& fields, const std::string& name);
    // A named document kept in the database (the seeded world, served files).
    void storeDocument(const std::string& name, const std::string& bytes);
    // false when there is none by that name.
    bool document(const std::string& name, std::string& bytes) const;
    void addUser(const User& user);
    std::vector<User> users() const;
    // An access token of the user, as the bootstrap hands it to the client.
    Token issueAccessToken(const std::string& userId);
    std::vector<Token> issuedTokens() const;
    void addScore(const Score& score);
    std::vector<Score> scores() const;
    void setAchievement(const Achievement& achievement);
    // Progress as a player's client posts it: the first time the achievement
    // is complete, `gamerscore` joins the player's gamer score, which the
    // bootstrap and the player's pages give from then on.
    void postAchievement(const Achievement& achievement, int gamerscore);
    std::vector<Achievement> achievements() const;

    // --- leaderboards, achievement definitions and the blob storage -----------------
    // (SocialTestServerScoreRoutes.cpp). The storage endpoint ("storage/")
    // takes unsigned form posts checked against the forms handed out with
    // the scores that announced a blob.
    struct LeaderboardDefinition {
        std::string id, name;
        bool descending = true;
    };
    struct AchievementDefinition {
        std::string id, title, description;
        int gamerscore = 0;
    };
    void defineLeaderboard(const LeaderboardDefinition& board);
    void defineAchievement(const AchievementDefinition& achievement);
    std::vector<LeaderboardDefinition> leaderboardDefinitions() const;
    std::vector<AchievementDefinition> achievementDefinitions() const;
    std::map<std::string, std::string> storedBlobs() const;  // storage key -> bytes
    std::vector<std::string> invalidatedBlobs() const;        // ids of the scores reported
    // When a score was posted (seconds since 1970), for the pages' "interval"
    // (1: the last day, 7: the last week); a score without one counts as new.
    void setScoreDate(const Score& score, double secondsSince1970);
    // Where a score was posted from (latitude, longitude), for the scores by place.
    void setScorePlace(const Score& score, double latitude, double longitude);
    // Where a player's device is (latitude, longitude), as its set_location request says:
    // the scores by place start from it when the request names no place, and the
    // bootstrap tells a player who sent one that location sharing is on.
    void setPlayerPlace(const std::string& userId, double latitude, double longitude);
    std::optional<std::pair<double, double>> playerPlace(const std::string& userId) const;
    // Friends' pages come as a sectioned reply of one section, "Friends",
    // rather than as a plain list.
    void setFriendsScoresSectioned(bool sectioned);
    struct ScoreState;

    // --- the signed "xp/" half and the bootstrap (SocialTestServerXpRoutes.cpp) ------
    // xp/ requests carry X-OF-Key and X-OF-Signature (HMAC-SHA1 of
    // "path+secret+method+body" keyed "secret&"); a refusal is a 401 with the
    // exception JSON. A user session is the "_of_session" cookie that
    // POST /xp/sessions sets and DELETE /xp/sessions clears.
    struct XpDevice {
        std::string identifier, gsdi;
        std::vector<std::pair<std::string, std::string>> fields;  // as posted
    };
    struct BootstrapPlan {
        std::string accessToken, accessTokenSecret;  // issued as given ("" : made up)
        std::string offlineXml;                      // inner XML of an "offline" element ("" : none)
        std::vector<std::pair<std::string, std::string>> fields;  // more "bootstrap" elements
        std::string innerXml;  // elements added inside "bootstrap" as they stand (the game's page info)
        bool omitTokens = false;
    };
    std::vector<XpDevice> xpDevices() const;
    // Every stored events batch, as the form values posted.
    std::vector<Params> xpEventBatches() const;
    void setBootstrapPlan(BootstrapPlan plan);
    // The user a device's udid was bound to by the bootstrap ("" when none).
    std::string userForUdid(const std::string& udid) const;
    // Called with each player the bootstrap makes, after the answer is made.
    void onNewPlayer(std::function<void(const std::string& userId)> joined);
    // The players bound to a device, in the order first bound.
    std::vector<std::string> deviceUserIds() const;
    // Binds the udid to the user, as a login with a credential does
    // (SocialTestServerAccountRoutes.cpp).
    void bindUdid(const std::string& udid, const std::string& userId);
    // An element of the activity feed ("users/@me/activities.xml"), which
    // answers those newer than the "last_seen_<element>_id" asked for.
    void addActivity(const std::string& element, int64_t id, const std::string& innerXml = "");
    // Paths ("METHOD /path") that need the session cookie.
    void requireUserSession(const std::string& methodAndPath);

    // --- replies ------------------------------------------------------------------
    static std::string escape(const std::string& text);
    static std::string element(const std::string& name, const std::string& text);
    // <root>header? elements...</root>
    static std::string list(const std::string& root, const std::vector<std::string>& elements,
                            const std::string& header = "");
    static std::string paginationHeader(int currentPage, int totalPages, int perPage, int totalEntries,
                                        int currentOffset = 0);
    struct Section {
        std::string name, identifier;
        std::vector<std::string> elements;
        std::string header;
    };
    static std::string resourceSections(const std::vector<Section>& sections, const std::string& metaData = "");
    static std::string userXml(const User& user);

    // --- the signature rules, usable alone ----------------------------------------
    static std::string percentEncode(const std::string& text);
    static std::string percentDecode(const std::string& text, bool plusIsSpace);
    static Params parseQuery(const std::string& query, bool plusIsSpace);
    static std::string hmacSha1Base64(const std::string& text, const std::string& key);
    // `bytes` random bytes as lower-case hex: tokens, secrets, cookies.
    static std::string randomHex(std::size_t bytes);
    static std::string baseString(const std::string& method, const std::string& url, const Params& params,
                                  bool rfc5849);

private:
    struct XpState;
    void installXpRoutes();
    void installWebUIRoutes();  // SocialTestServerWebUIRoutes.cpp
    static bool isWebUIDownload(const std::string& path);
    bool verifyXp(LoggedRequest& logged, std::string& userId);

    void serve(const HTTPTestServer::Request& request, HTTPTestServer::Connection& connection);
    bool verify(LoggedRequest& logged, const std::vector<std::pair<std::string, std::size_t>>& blobs,
                std::string& userId);
    void log(const LoggedRequest& logged);
    // Waits until the answer is let go; false when the server stops meanwhile.
    bool holdAnswer(const std::string& path);
    void exec(const std::string& sql);
    std::string tokenSecret(const std::string& token, std::string& kind, std::string& userId);
    Token storeToken(const std::string& kind, const std::string& userId);

    Options options_;
    mutable std::mutex lock_;
    sqlite3* db_ = nullptr;
    std::set<std::string> nonces_;
    std::vector<LoggedRequest> log_;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::vector<std::tuple<std::string, std::regex, Route>> patternRoutes_;
    std::shared_ptr<ServiceState> serviceState_;
    void installServiceRoutes();
    std::map<std::string, Fault> faults_;
    uint64_t misbehaveState_ = 0;
    // The next fault of the misbehaving mode; false when this request goes through.
    bool drawMisbehaviour(Fault& fault);
    std::set<std::string> pages_;
    uint64_t tokenCounter_ = 0;
    std::shared_ptr<XpState> xp_;
    friend void installScoreRoutes(SocialTestServer& server);
    std::shared_ptr<ScoreState> scoreState_;
    mutable std::mutex holdLock_;
    mutable std::condition_variable holdChanged_;
    std::map<std::string, std::size_t> held_;          // path -> answers waiting now
    std::map<std::string, uint64_t> holdReleases_;     // path -> times let go
    bool holdsStopped_ = false;
    std::unique_ptr<HTTPTestServer> http_;  // stopped (its threads joined) before the rest goes
};

// Routes of a concern, each in a source of its own (SocialTestServer<Topic>Routes.cpp).
void installPresenceRoutes(SocialTestServer& server);
// The score and achievement routes (SocialTestServerScoreRoutes.cpp).
void installScoreRoutes(SocialTestServer& server);
// Games' profile pages (SocialTestServerGameProfileRoutes.cpp): the games a test defines.
struct GameProfileDefinition {
    std::string id, name, shortName;
    bool leaderboards = false, achievements = false, challenges = false, owned = true;
    std::string iconUrl = {};  // a path of this server ("/icons/x.png") or an address
};
void installGameProfileRoutes(SocialTestServer& server, const std::vector<GameProfileDefinition>& games);
// Another game's page (kept in the server's database).
void defineGameProfile(SocialTestServer& server, const GameProfileDefinition& game);
// A defined game's "game_profile_page_info" element ("" when there is none).
std::string gameProfileXml(const SocialTestServer& server, const std::string& id);
// The social post (SocialTestServerSocialPostRoutes.cpp): the player's
// linked networks ("twitter", "fbconnect"), the game's named pictures (name to
// URL; others are a 404) and the posts' answers in turn (status, body; the
// last answers every later post; none: 200).
struct SocialPostScript {
    std::vector<std::string> linked;
    std::map<std::string, std::string> images;
    std::vector<std::pair<int, std::string>> replies;
};
void installSocialPostRoutes(SocialTestServer& server, const SocialPostScript& script);
// The account's name (SocialTestServerAccountNameRoutes.cpp).
void installAccountNameRoutes(SocialTestServer& server);
// The news ticker's page (SocialTestServerTickerRoutes.cpp); called again, it answers the new lines.
void installTickerRoutes(SocialTestServer& server, const std::vector<std::string>& messages = {
    "Mira flew 12,480 m through the cave", "New this week: the night cave", "Three friends are playing now"});
