/*
 * Answers a test server's challenge requests from four in-memory lists: types, win and loss counts
 * per type, challenges, and recipients' records. A record names its challenge by id and a
 * challenge names its type by id, so an answer is built by following those ids and nesting the
 * XML. Types are also written to the server's store and read back at install. One mutex guards the
 * lists: helpers ending in Locked expect it to be held already, and the other methods take it
 * themselves. Installing sets the server pointer that define() and the XML builders depend on.
 */
#include "SocialTestServerChallengeRoutes.h"

#include <algorithm>
#include <cstdlib>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

std::string challengeXmlOf(const std::string& root, const std::string& inner) { return "<" + root + ">" + inner + "</" + root + ">"; }
// A picture of this server's own ("/pictures/x.png") made whole as it is served:
// the port may change between starts on one data folder.
std::string challengeIconUrl(const SocialTestServer& server, const std::string& url) {
    return !url.empty() && url[0] == '/' ? server.absoluteUrl(url) : url;
}

// One page of the elements, with its header.
Reply challengePage(const std::string& root, const std::vector<std::string>& all, const Request& r, const std::string& meta = "") {
    // A missing or non-numeric page reads as 0 and is raised to 1, as is a negative one.
    const int pageIndex = std::max(1, std::atoi(r.param("page").c_str()));
    const int total = static_cast<int>(all.size());
    const int per = ChallengeRoutes::kPerPage;
    // Rounds up: 60 elements at 25 a page give (60 + 24) / 25 = 3 pages. An empty list still
    // counts as one page.
    const int pages = std::max(1, (total + per - 1) / per);
    std::vector<std::string> shown;
    // Page 3 of 60 elements runs from 50 up to min(60, 75), so it holds 10. A page past the end
    // starts beyond the total and comes out empty, with the header still naming the page asked
    // for.
    for (int k = (pageIndex - 1) * per; k < std::min(total, pageIndex * per); ++k) shown.push_back(all[static_cast<size_t>(k)]);
    std::string header = E::paginationHeader(pageIndex, pages, per, total);
    if (!meta.empty()) header += "<table_meta_data>" + meta + "</table_meta_data>";
    return Reply{200, E::list(root, shown, header)};
}
}  // namespace

// The types are kept in the server's database too, so that a server started
// again on the same file serves the ones defined before.
void ChallengeRoutes::define(const Definition& definition) {
    // Goes through server_ without a null check, so the object has to come from
    // installChallengeRoutes(). The store is written before lock_ is taken.
    server_->define("challenge_definition", definition.id,
                    {{"title", definition.title},
                     {"app_id", definition.appId},
                     {"multi_attempt", definition.multiAttempt ? "1" : "0"},
                     {"icon_url", definition.iconUrl}});
    std::lock_guard<std::mutex> guard(lock_);
    for (Definition& d : definitions_)
        if (d.id == definition.id) {
            // A known id is replaced where it stands, so the type keeps its place in the lists and
            // no id appears twice.
            d = definition;
            return;
        }
    definitions_.push_back(definition);
}

void ChallengeRoutes::setStats(const Stats& stats) {
    std::lock_guard<std::mutex> guard(lock_);
    stats_.push_back(stats);
}

void ChallengeRoutes::addChallenge(const Challenge& challenge) {
    std::lock_guard<std::mutex> guard(lock_);
    challenges_.push_back(challenge);
    // The challenge is already in the list here; one without data just gets no download route, and
    // its XML points to /empty.blob instead.
    if (challenge.data.empty() || !server_) return;
    // The handler owns its copy of the bytes, so it does not depend on challenges_, whose elements
    // move when the vector grows.
    const std::string bytes = challenge.data;
    server_->route("GET", "/storage/challenges/" + challenge.id + ".blob",
                   [bytes](const Request&, const std::string&) { return Reply{200, bytes, "application/octet-stream"}; });
}

void ChallengeRoutes::addRecord(const Record& record) {
    std::lock_guard<std::mutex> guard(lock_);
    records_.push_back(record);
}

// Hands out a copy, so a test can look at it without the lock; it shows the state at the time of
// the call. An unknown id gives a default record, recognisable by its empty id.
ChallengeRoutes::Record ChallengeRoutes::record(const std::string& id) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Record& r : records_)
        if (r.id == id) return r;
    return {};
}

// Takes lock_ itself, and std::mutex is not recursive: code that already holds the lock must call
// recordXmlLocked() instead. An unknown id gives an empty string, which the single-record route
// turns into a 404.
std::string ChallengeRoutes::recordXml(const std::string& id) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Record& r : records_)
        if (r.id == id) return recordXmlLocked(r);
    return "";
}

// The pointer leads into challenges_, so it is good only while the lock is held and nothing is
// added to the list. Null means no such challenge.
const ChallengeRoutes::Challenge* ChallengeRoutes::challengeLocked(const std::string& id) const {
    for (const Challenge& c : challenges_)
        if (c.id == id) return &c;
    return nullptr;
}

const ChallengeRoutes::Definition* ChallengeRoutes::definitionLocked(const std::string& id) const {
    for (const Definition& d : definitions_)
        if (d.id == id) return &d;
    return nullptr;
}

// A player the server does not know still gets a user element, holding just the id, so a test may
// use ids it never registered.
std::string ChallengeRoutes::userXmlLocked(const std::string& id) const {
    for (const SocialTestServer::User& u : server_->users())
        if (u.id == id) return E::userXml(u);
    return challengeXmlOf("user", E::element("id", id));
}

std::string ChallengeRoutes::definitionXmlLocked(const std::string& id) const {
    const Definition* d = definitionLocked(id);
    // An undefined type shrinks to its id rather than failing, which means callers that need a 404
    // must check definitionLocked() first.
    if (!d) return challengeXmlOf("challenge_definition", E::element("id", id));
    return challengeXmlOf("challenge_definition", E::element("id", d->id) + E::element("name", d->title) +
                                             E::element("client_application_id", d->appId) +
                                             E::element("image_url", challengeIconUrl(*server_, d->iconUrl)) +
                                             E::element("multi_attempt", d->multiAttempt ? "true" : "false"));
}

std::string ChallengeRoutes::challengeXmlLocked(const Challenge& c) const {
    // The path must match the route made in addChallenge(). It is joined without a leading slash,
    // so url() has to end in one.
    const std::string dataUrl = c.data.empty() ? "/empty.blob" : server_->url() + "storage/challenges/" + c.id + ".blob";
    return challengeXmlOf("challenge", E::element("id", c.id) + definitionXmlLocked(c.definitionId) + userXmlLocked(c.challengerId) +
                                  E::element("description", c.description) + E::element("user_message", c.userMessage) +
                                  E::element("user_data_url", dataUrl));
}

std::string ChallengeRoutes::recordXmlLocked(const Record& r) const {
    // A record whose challenge was never added is still written, without the challenge element.
    // The user element that follows is the recipient; the challenger sits inside the challenge.
    const Challenge* c = challengeLocked(r.challengeId);
    std::string inner = E::element("id", r.id) + (c ? challengeXmlLocked(*c) : std::string()) +
                        userXmlLocked(r.recipientId) + E::element("result", r.result) +
                        E::element("result_text", r.resultText) + E::element("attempts", std::to_string(r.attempts)) +
                        E::element("viewed", r.viewed ? "true" : "false");
    // The time is a constant, so the same record gives the same XML on each run; an open record
    // has no such element at all.
    if (r.completed) inner += E::element("completed_at", "2026-12-01T10:00:00Z");
    return challengeXmlOf("challenges_user", inner);
}

std::shared_ptr<ChallengeRoutes> installChallengeRoutes(SocialTestServer& server) {
    auto state = std::make_shared<ChallengeRoutes>();
    // A plain pointer, while the handlers below share ownership of the state: the server must
    // outlive any use of the returned object.
    state->server_ = &server;
    // Fills the list directly instead of calling define(), which would write each type back to the
    // store. Stats, challenges and records are not restored and start empty. No lock is needed, as
    // nothing else has the state yet.
    for (const auto& [id, fields] : server.definitions("challenge_definition"))
        state->definitions_.emplace_back(id, SocialTestServer::field(fields, "title"),
                                         SocialTestServer::field(fields, "app_id"),
                                         SocialTestServer::field(fields, "multi_attempt") == "1",
                                         SocialTestServer::field(fields, "icon_url"));

    server.route("GET", "/challenges_users.xml", [state](const Request& r, const std::string& caller) {
        const std::string app = r.param("client_application_id");
        const std::string compared = r.param("compared_user_id");
        const std::string challengeId = r.param("challenge_id");
        const std::string definitionId = r.param("challenge_definition_id");
        const bool pending = r.param("incomplete") == "true" || r.param("incomplete") == "1";
        const bool history = r.param("history") == "true" || r.param("history") == "1";
        // Held to the end of the handler, because the record pointers collected in shown are
        // written through after the page is built.
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        std::vector<ChallengeRoutes::Record*> shown;
        std::string meta;
        for (ChallengeRoutes::Record& rec : state->records_) {
            const ChallengeRoutes::Challenge* c = state->challengeLocked(rec.challengeId);
            if (!c) continue;
            const ChallengeRoutes::Definition* d = state->definitionLocked(c->definitionId);
            // With a game asked for, a challenge of an undefined type is dropped, since its game
            // cannot be known; without one it stays.
            if (!app.empty() && (!d || d->appId != app)) continue;
            if (!challengeId.empty()) {
                // Asking for one challenge skips the tests in the other branch, so records of all
                // its recipients are listed, even if the caller is not among them.
                if (c->id != challengeId) continue;
                if (rec.recipientId == caller) meta = state->recordXmlLocked(rec);
            } else {
                // Both sides count: the caller may have received the challenge or sent it.
                const bool mine = rec.recipientId == caller || c->challengerId == caller;
                if (!mine) continue;
                if (!compared.empty() && rec.recipientId != compared && c->challengerId != compared) continue;
                if (pending && rec.completed) continue;
                if (history && c->definitionId != definitionId) continue;
            }
            elements.push_back(state->recordXmlLocked(rec));
            shown.push_back(&rec);
        }
        Reply reply = challengePage("challenges_users", elements, r, meta);
        // The XML was made above, so this answer still says viewed is false for a new record and
        // the next one says true. Records the caller merely sent keep their flag, as it belongs to
        // the recipient.
        if (pending && (r.param("mark_as_viewed") == "1" || r.param("mark_as_viewed") == "true"))
            for (ChallengeRoutes::Record* rec : shown)
                if (rec->recipientId == caller) rec->viewed = true;
        return reply;
    });

    server.routeMatching("GET", "^/challenges_users/([^/]+)\\.xml$", [state](const Request& r, const std::string&) {
        // Cuts the prefix and the 4 characters of ".xml": "/challenges_users/12.xml" has 24
        // characters, and 24 - 18 - 4 leaves the 2 of "12". The pattern guarantees at least one.
        // No lock is taken here because recordXml() does so.
        const std::string id = r.path.substr(std::string("/challenges_users/").size(),
                                             r.path.size() - std::string("/challenges_users/").size() - 4);
        const std::string xml = state->recordXml(id);
        if (xml.empty()) return Reply{404, "<error>no such challenge</error>"};
        return Reply{200, E::list("challenges_users", {xml})};
    });

    server.route("GET", "/challenge_definitions.xml", [state](const Request& r, const std::string&) {
        const std::string app = r.param("client_application_id");
        const bool withCompared = !r.param("compared_user_id").empty();
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        // The parameter's presence is what counts here, not its value.
        if (r.hasParam("challenge_definition_stats")) {
            for (const ChallengeRoutes::Stats& s : state->stats_) {
                const ChallengeRoutes::Definition* d = state->definitionLocked(s.definitionId);
                // Counts for a type that was never defined are left out, whether or not a game is
                // asked for.
                if (!d || (!app.empty() && d->appId != app)) continue;
                std::string inner = E::element("id", s.definitionId) + state->definitionXmlLocked(s.definitionId) +
                                    E::element("local_users_wins", std::to_string(s.wins)) +
                                    E::element("local_users_losses", std::to_string(s.losses)) +
                                    E::element("local_users_ties", std::to_string(s.ties));
                // The default of -1 means no count is known; 0 is a real count and is sent.
                if (withCompared && s.comparedWins >= 0)
                    inner += E::element("compared_users_wins", std::to_string(s.comparedWins));
                elements.push_back(challengeXmlOf("challenge_definition_stats", inner));
            }
            return challengePage("challenge_definition_stats", elements, r);
        }
        for (const ChallengeRoutes::Definition& d : state->definitions_)
            if (app.empty() || d.appId == app) elements.push_back(state->definitionXmlLocked(d.id));
        return challengePage("challenge_definitions", elements, r);
    });

    server.routeMatching("GET", "^/challenge_definitions/([^/]+)\\.xml$", [state](const Request& r, const std::string&) {
        const std::string prefix = "/challenge_definitions/";
        const std::string id = r.path.substr(prefix.size(), r.path.size() - prefix.size() - 4);
        std::lock_guard<std::mutex> guard(state->lock_);
        // Needed before building the XML, which would otherwise answer 200 with a bare id for an
        // unknown type.
        if (!state->definitionLocked(id)) return Reply{404, "<error>no such challenge type</error>"};
        return Reply{200, E::list("challenge_definitions", {state->definitionXmlLocked(id)})};
    });
    return state;
}
