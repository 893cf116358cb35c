/*
 * Plays a signed HTTP service for tests, with its state in SQLite. A request passes through
 * serve(): its parameters are parsed, its signature is checked unless the path is exempt, a fault
 * set by the test or drawn from a seed may intervene, and the route for its method and path makes
 * the reply, which is logged just before it is sent. `lock_` guards the database, routes, faults,
 * nonces and log and is not recursive, so helpers that take no lock rely on their caller.
 * `holdLock_` separately guards the answers that tests keep waiting.
 */
#include "SocialTestServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace {

// The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
std::string serverLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text of nothing but blanks and line ends gives an empty string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}


// The value of a header parameter such as boundary=... or name="..."; "" when absent.
std::string headerParameter(const std::string& header, const std::string& name) {
    // The search runs on a lower-case copy of equal length, and the value is cut from the original
    // at the same offsets. A boundary thus keeps its upper and lower case, on which its match in
    // the body depends.
    std::string l = serverLower(header);
    size_t at = 0;
    while ((at = l.find(name + "=", at)) != std::string::npos) {
        // The name must stand at the start or after a separator. Otherwise a search for "name"
        // would stop inside filename="a.png" and return the file's name.
        bool startsWord = at == 0 || l[at - 1] == ' ' || l[at - 1] == ';' || l[at - 1] == ',';
        size_t v = at + name.size() + 1;
        if (!startsWord) {
            at = v;
            continue;
        }
        // A quoted value may contain semicolons and blanks and ends at the next quote; an unquoted
        // one ends at the first separator. A missing closing quote gives the rest of the header.
        if (v < header.size() && header[v] == '"') {
            size_t end = header.find('"', v + 1);
            return header.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1);
        }
        size_t end = header.find_first_of(";, \r\n", v);
        return header.substr(v, end == std::string::npos ? std::string::npos : end - v);
    }
    return "";
}

// One part of a form. serve() treats it as a file when `filename` is not empty and as a plain
// field otherwise.
struct Part {
    std::string name, filename, contentType, body;
};

// The parts of a multipart body; false when it is not one.
bool parseMultipart(const std::string& body, const std::string& boundary, std::vector<Part>& parts) {
    if (boundary.empty()) return false;
    // On the wire a delimiter is two hyphens and the boundary: boundary "xy" is looked for as
    // "--xy", and the form ends with "--xy--".
    const std::string marker = "--" + boundary;
    size_t at = body.find(marker);
    if (at == std::string::npos) return false;
    for (;;) {
        // Here `at` stands on a marker in each round. What follows it decides: two hyphens end the
        // form, a line end opens a part, and other text makes the body malformed.
        at += marker.size();
        if (body.compare(at, 2, "--") == 0) return true;  // the closing marker
        if (body.compare(at, 2, "\r\n") != 0) return false;
        at += 2;
        size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string::npos) return false;
        Part part;
        std::string head = body.substr(at, headEnd - at);
        size_t lineStart = 0;
        // Walks the part's header lines. The last one has no line end within `head`, so the npos
        // case takes the rest of the text and then leaves the loop.
        while (lineStart <= head.size()) {
            size_t lineEnd = head.find("\r\n", lineStart);
            std::string line = head.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = serverLower(trim(line.substr(0, colon)));
                std::string value = trim(line.substr(colon + 1));
                if (name == "content-disposition") {
                    part.name = headerParameter(value, "name");
                    part.filename = headerParameter(value, "filename");
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            if (lineEnd == std::string::npos) break;
            lineStart = lineEnd + 2;
        }
        size_t dataStart = headEnd + 4;
        // The line end before a marker belongs to the delimiter and not to the data, so a body
        // "abc" followed by "\r\n--xy" is stored as three bytes.
        size_t next = body.find("\r\n" + marker, dataStart);
        if (next == std::string::npos) return false;
        part.body = body.substr(dataStart, next - dataStart);
        parts.push_back(std::move(part));
        // Steps over that line end so that `at` is on the marker again, as the top of the loop
        // expects. Parts read before an error stay in `parts`.
        at = next + 2;
    }
}

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

// --- the logged request -----------------------------------------------------------------

std::string SocialTestServer::LoggedRequest::param(const std::string& name) const {
    // The first of several parameters with the same name wins. Absent and empty both give "", and
    // hasParam() tells them apart.
    for (auto& [n, v] : parameters)
        if (n == name) return v;
    return "";
}

bool SocialTestServer::LoggedRequest::hasParam(const std::string& name) const {
    for (auto& p : parameters)
        if (p.first == name) return true;
    return false;
}

std::string SocialTestServer::LoggedRequest::header(const std::string& name) const {
    // Header names are compared without regard to case, as HTTP has it; the first match is
    // returned.
    for (auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

// --- signature rules ------------------------------------------------------------------------

std::string SocialTestServer::percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // These are the unreserved characters of the signature rules; other bytes become "%" and
        // two upper-case digits, so a space gives "%20" and "+" gives "%2B". The digits' case
        // counts, since the result goes into the text that is signed.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Turns "%2F" into "/" and copies an escape that is cut short or not hexadecimal unchanged, so
// "%4" stays "%4". With `plusIsSpace`, the rule for form bodies, "+" becomes a space; "%2B" gives
// a plus in either case.
std::string SocialTestServer::percentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits first and decodes afterwards, so that an escaped "&" or "=" inside a value does not
// separate anything. "a=1&&b" gives a with "1" and b with an empty value; the empty pair between
// them is dropped.
SocialTestServer::Params SocialTestServer::parseQuery(const std::string& query, bool plusIsSpace) {
    Params params;
    size_t at = 0;
    while (at < query.size()) {
        size_t amp = query.find('&', at);
        std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            // Without "=" the position is npos, and substr then takes the whole pair as the name.
            std::string name = pair.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
            params.emplace_back(percentDecode(name, plusIsSpace), percentDecode(value, plusIsSpace));
        }
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return params;
}

std::string SocialTestServer::hmacSha1Base64(const std::string& text, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    // A SHA-1 digest of 20 bytes makes 28 characters and the NUL that EVP_EncodeBlock adds, so 64
    // is ample.
    unsigned char out[64];
    int n = EVP_EncodeBlock(out, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

std::string SocialTestServer::baseString(const std::string& method, const std::string& url, const Params& params,
                                         bool rfc5849) {
    std::vector<std::pair<std::string, std::string>> sorted;
    // The two rules differ in when they sort. For the names "aB" and "a[", sorting after encoding
    // puts "a%5B" first, because "%" comes before "B"; sorting the plain text puts "aB" first,
    // because "B" comes before "[". Names and values without such characters give the same string
    // both ways, and verify() tries this rule first.
    if (rfc5849) {
        for (auto& [n, v] : params) sorted.emplace_back(percentEncode(n), percentEncode(v));
        std::sort(sorted.begin(), sorted.end());
    } else {
        sorted = params;
        std::sort(sorted.begin(), sorted.end());
        for (auto& [n, v] : sorted) {
            n = percentEncode(n);
            v = percentEncode(v);
        }
    }
    std::string joined;
    for (auto& [n, v] : sorted) joined += (joined.empty() ? "" : "&") + n + "=" + v;
    // The joined parameters are encoded a second time: "a=1&b=2" enters the base string as
    // "a%3D1%26b%3D2", and a "%20" within a value as "%2520". The "&" left unescaped are the two
    // between the method, address and parameters.
    return method + "&" + percentEncode(url) + "&" + percentEncode(joined);
}

// --- life -----------------------------------------------------------------------------------

SocialTestServer::SocialTestServer() : SocialTestServer(Options()) {}

SocialTestServer::SocialTestServer(Options options) : options_(std::move(options)) {
    if (sqlite3_open(options_.databasePath.c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open " + options_.databasePath);
    // IF NOT EXISTS lets a server be opened on an existing database file and find its users,
    // tokens and scores again.
    exec("CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, name TEXT, gamer_score INTEGER DEFAULT 0,"
         " picture_url TEXT DEFAULT '');"
         "CREATE TABLE IF NOT EXISTS definitions (kind TEXT, id TEXT, fields TEXT, PRIMARY KEY (kind, id));"
         "CREATE TABLE IF NOT EXISTS documents (name TEXT PRIMARY KEY, bytes BLOB);"
         "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, secret TEXT, kind TEXT, user_id TEXT);"
         "CREATE TABLE IF NOT EXISTS scores (rowid INTEGER PRIMARY KEY, user_id TEXT, leaderboard_id TEXT,"
         " score INTEGER, display_text TEXT);"
         "CREATE TABLE IF NOT EXISTS achievements (user_id TEXT, achievement_id TEXT, percent REAL,"
         " PRIMARY KEY (user_id, achievement_id));");

    // The token steps: a request token for anyone who signs with the product's
    // key, then an access token for a request token (authorised at once, as
    // for the first player of a device).
    Route requestToken = [this](const LoggedRequest&, const std::string&) {
        // storeToken() takes no lock of its own, so the route does. It can, because serve() calls
        // handlers with `lock_` released.
        std::lock_guard<std::mutex> guard(lock_);
        Token t = storeToken("request", "");
        return Reply{200, "oauth_token=" + percentEncode(t.token) + "&oauth_token_secret=" + percentEncode(t.secret),
                     "application/x-www-form-urlencoded"};
    };
    Route accessToken = [this](const LoggedRequest& request, const std::string&) {
        std::string kind, user;
        std::lock_guard<std::mutex> guard(lock_);
        tokenSecret(request.param("oauth_token"), kind, user);
        // tokenSecret() leaves `kind` empty for an unknown token, so that case and an access token
        // offered here both end in the refusal.
        if (kind != "request") return Reply{401, "oauth_problem=token_rejected", "application/x-www-form-urlencoded"};
        // A request token is good for one exchange: with its row gone, a second attempt is
        // refused.
        exec("DELETE FROM tokens WHERE token = '" + request.param("oauth_token") + "'");
        // The counter grows with each stored token, which gives players different ids. With the
        // counter at 1 the player is 1001, and storing the access token below raises it to 2. An
        // existing user with that id keeps its name and score through INSERT OR IGNORE.
        std::string id = std::to_string(1000 + tokenCounter_);
        exec("INSERT OR IGNORE INTO users (id, name) VALUES ('" + id + "', 'Player " + id + "')");
        Token t = storeToken("access", id);
        return Reply{200, "oauth_token=" + percentEncode(t.token) + "&oauth_token_secret=" + percentEncode(t.secret),
                     "application/x-www-form-urlencoded"};
    };
    for (const char* method : {"GET", "POST"}) {
        route(method, "/oauth/request_token", requestToken);
        route(method, "/oauth/access_token", accessToken);
    }
    route("GET", "/users.xml", [this](const LoggedRequest&, const std::string&) {
        std::vector<std::string> elements;
        for (const User& u : users()) elements.push_back(userXml(u));
        // The users go out as a single page. With none, the page size is still given as 1, while
        // the total says 0.
        int n = static_cast<int>(elements.size());
        return Reply{200, list("users", elements, paginationHeader(1, 1, std::max(n, 1), n))};
    });

    installServiceRoutes();
    installXpRoutes();
    installWebUIRoutes();
    installPresenceRoutes(*this);
    installScoreRoutes(*this);
    installTickerRoutes(*this);
    installAccountNameRoutes(*this);

    // Made last, when the tables and routes are in place, because handlers use both as soon as the
    // first request arrives.
    http_ = std::make_unique<HTTPTestServer>(false, options_.port);
    http_->handleUnknown([this](const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) { serve(r, c); });
}

SocialTestServer::~SocialTestServer() {
    {
        // Held answers give up, so that the server's threads can be joined.
        std::lock_guard<std::mutex> guard(holdLock_);
        // Set under `holdLock_` so that a thread in holdAnswer() cannot check the flag, miss the
        // notification and go to sleep after it.
        holdsStopped_ = true;
    }
    holdChanged_.notify_all();
    http_.reset();  // no handler runs once it is gone
    // Closed after the HTTP server is gone, since the handlers read and write through `db_`.
    sqlite3_close(db_);
}

std::string SocialTestServer::url() const { return http_->url("/"); }

// Takes effect for requests verified from now on: verify() copies the secret under the same lock.
void SocialTestServer::setConsumerSecret(const std::string& secret) {
    std::lock_guard<std::mutex> guard(lock_);
    options_.consumerSecret = secret;
}

// A second route for the same method and path replaces the first. The call takes `lock_`, so code
// that holds it already must not call this.
void SocialTestServer::route(const std::string& method, const std::string& path, Route route) {
    std::lock_guard<std::mutex> guard(lock_);
    routes_[{method, path}] = std::move(route);
}

// The pattern has to match the whole path. serve() tries these in the order they were added, after
// it found no route with the exact path.
void SocialTestServer::routeMatching(const std::string& method, const std::string& pattern, Route route) {
    std::lock_guard<std::mutex> guard(lock_);
    patternRoutes_.emplace_back(method, std::regex(pattern), std::move(route));
}

void SocialTestServer::servePage(const std::string& path, const std::string& html, const std::string& contentType) {
    {
        // The lock is given back before route() is called, which takes it again. GET requests for
        // a path in `pages_` are served without a signature.
        std::lock_guard<std::mutex> guard(lock_);
        pages_.insert(path);
    }
    route("GET", path, [html, contentType](const LoggedRequest&, const std::string&) {
        return Reply{200, html, contentType};
    });
}

std::string SocialTestServer::absoluteUrl(const std::string& path) const {
    return http_->url(path);
}

// Returns a copy, which stays usable after route() has replaced the original; an empty Route when
// there is none. Pattern routes are not searched.
SocialTestServer::Route SocialTestServer::installedRoute(const std::string& method, const std::string& path) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto r = routes_.find({method, path});
    return r == routes_.end() ? Route() : r->second;
}

// Replaces the fault set for the path before. serve() reads its `times` as a countdown: 2 affects
// two requests, 0 none, and a negative number lasts until the fault is replaced or cleared.
void SocialTestServer::setFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_[path] = std::move(fault);
}

void SocialTestServer::clearFaults() {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.clear();
}

std::vector<SocialTestServer::LoggedRequest> SocialTestServer::requestLog() const {
    std::lock_guard<std::mutex> guard(lock_);
    return log_;
}

// Copies the entries, so the result stays as it is while other requests are added to the log.
std::vector<SocialTestServer::LoggedRequest> SocialTestServer::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<LoggedRequest> out;
    for (auto& r : log_)
        if (r.path == path) out.push_back(r);
    return out;
}

void SocialTestServer::clearLog() {
    std::lock_guard<std::mutex> guard(lock_);
    log_.clear();
}

// Counts logged requests, and serve() logs one when its answer is about to go out. A request whose
// answer is being held is not counted yet; waitHeld() waits for those.
bool SocialTestServer::waitForRequests(const std::string& path, std::size_t count, double seconds) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (requestsTo(path).size() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::size_t SocialTestServer::heldCount(const std::string& path) const {
    std::lock_guard<std::mutex> guard(holdLock_);
    // find() and not operator[], which would add an entry for a path that was never held.
    auto h = held_.find(path);
    return h == held_.end() ? 0 : h->second;
}

// Sleeps until holdAnswer() reports that enough answers on the path are waiting, or the time is
// up. With a count of 0 it still needs the path to have been held once.
bool SocialTestServer::waitHeld(const std::string& path, std::size_t count, double seconds) const {
    std::unique_lock<std::mutex> guard(holdLock_);
    return holdChanged_.wait_for(guard, std::chrono::duration<double>(seconds), [&] {
        auto h = held_.find(path);
        return h != held_.end() && h->second >= count;
    });
}

// Lets go the answers now held on the path. The step is a counter and not a flag, so a release
// with nobody waiting does not let a later request through.
void SocialTestServer::releaseHeld(const std::string& path) {
    {
        std::lock_guard<std::mutex> guard(holdLock_);
        ++holdReleases_[path];
    }
    holdChanged_.notify_all();
}

void SocialTestServer::releaseAll() {
    {
        std::lock_guard<std::mutex> guard(holdLock_);
        // `held_` also keeps paths whose count is back at 0. Raising their release number has no
        // effect on later holds, which start from the new number.
        for (auto& [path, waiting] : held_) ++holdReleases_[path];
    }
    holdChanged_.notify_all();
}

// Keeps the calling server thread waiting until its path is released, the time limit passes or the
// server shuts down. False means shutdown, when no answer should be sent; after a release or the
// limit the answer goes out.
bool SocialTestServer::holdAnswer(const std::string& path) {
    std::unique_lock<std::mutex> guard(holdLock_);
    if (holdsStopped_) return false;
    // The release number at arrival. If it is 3, the wait ends when releaseHeld() makes it 4; a
    // request that arrives after that remembers 4 and waits for the next release.
    const uint64_t released = holdReleases_[path];
    ++held_[path];
    // Wakes waitHeld() as well as other held answers, since they share one condition; each checks
    // its own predicate again.
    holdChanged_.notify_all();
    // Bounded, so that a test that never lets it go leaves no thread waiting for good.
    holdChanged_.wait_for(guard, std::chrono::duration<double>(kHoldLimitSeconds),
                          [&] { return holdsStopped_ || holdReleases_[path] != released; });
    --held_[path];
    holdChanged_.notify_all();
    return !holdsStopped_;
}

void SocialTestServer::log(const LoggedRequest& logged) {
    std::lock_guard<std::mutex> guard(lock_);
    log_.push_back(logged);
}

// --- serving ----------------------------------------------------------------------------------

void SocialTestServer::serve(const HTTPTestServer::Request& request, HTTPTestServer::Connection& connection) {
    // The web UI's downloads, which every client start asks for, are static
    // files beside the API: not found here, and kept out of its request log.
    if (isWebUIDownload(request.path)) {
        connection.respond(404, "not here");
        return;
    }
    LoggedRequest logged;
    logged.method = request.method;
    logged.path = request.path;
    logged.headers = request.headers;
    logged.body = request.body;
    logged.rawQuery = request.query;

    // Name and size of each uploaded file, which verify() needs: files are signed by their size
    // and left out of the main signature.
    std::vector<std::pair<std::string, std::size_t>> blobs;
    std::string refusal;
    if (request.method == "POST") {
        std::string type = request.header("Content-Type");
        if (serverLower(type).rfind("multipart/form-data", 0) == 0) {
            std::vector<Part> parts;
            if (!parseMultipart(request.body, headerParameter(type, "boundary"), parts)) {
                refusal = "malformed multipart body";
            }
            // Runs for a malformed body too: the parts read up to the error then appear in the log
            // next to the refusal.
            for (Part& p : parts) {
                if (!p.filename.empty()) {
                    blobs.emplace_back(p.name, p.body.size());
                    // The bytes go to `blobBodies`, while the parameter list shows a note such as
                    // "<1220 bytes>", which keeps the log readable.
                    logged.blobBodies.emplace_back(p.name, p.body);
                    logged.parameters.emplace_back(p.name, "<" + std::to_string(p.body.size()) + " bytes>");
                } else {
                    logged.parameters.emplace_back(p.name, p.body);
                }
            }
        } else {
            // In a form body "+" stands for a space; in the query of the other methods, below, it
            // is taken as a plus.
            logged.parameters = parseQuery(request.body, true);
        }
    } else {
        logged.parameters = parseQuery(request.query, false);
    }

    std::string userId;
    const bool xp = request.path.rfind("/xp/", 0) == 0 || request.path == "/webui/crash_report";
    // The blob storage is reached outside the signed interface: its route checks the form.
    const bool storage = request.path.rfind("/storage/", 0) == 0;
    // So is the ad server's half, which signs nothing.
    const bool ads = request.path.rfind("/ads/", 0) == 0 || request.path.rfind("/impressions/", 0) == 0;
    bool page = false;
    // Pages are exempt for GET alone; a POST to the same path goes through the signature check
    // like other requests.
    if (request.method == "GET") {
        std::lock_guard<std::mutex> guard(lock_);
        page = pages_.count(request.path) != 0;
    }
    // A malformed body is refused before a signature is looked at. Otherwise the path decides who
    // checks: nobody here for storage, ads and pages, verifyXp() for the paths counted as xp,
    // verify() for the rest.
    if (!refusal.empty()) logged.refusal = refusal;
    else if (storage || ads || page) logged.verified = true;
    else if (xp) verifyXp(logged, userId);
    else verify(logged, blobs, userId);

    // Logs first and responds afterwards, so a test that has received its answer finds the request
    // in the log. The lambda shares `logged` and writes the final status into it.
    auto send = [&](const Reply& reply) {
        logged.status = reply.status;
        log(logged);
        std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", reply.contentType}};
        headers.insert(headers.end(), reply.headers.begin(), reply.headers.end());
        connection.respond(reply.status, reply.body, headers);
    };
    if (!logged.verified && xp) {
        // The same refusal in the form each interface uses: JSON with an exception here, an
        // oauth_problem parameter for the signed interface below.
        send(Reply{401, "{\"exception\":{\"class\":\"Unauthorized\",\"message\":\"" + logged.refusal + "\"}}",
                   "application/json"});
        return;
    }
    if (!logged.verified) {
        send(Reply{401, "oauth_problem=" + percentEncode(logged.refusal), "application/x-www-form-urlencoded"});
        return;
    }

    Fault fault;
    bool faulty = false;
    Route handler;
    {
        // The fault and the handler are copied under the lock and used after it is released.
        // Handlers such as the token routes take `lock_` themselves and would block for good if it
        // were still held here.
        std::lock_guard<std::mutex> guard(lock_);
        auto f = faults_.find(request.path);
        // A fault the test has set goes before a random one, and a finite one counts down as it is
        // taken. Once it is used up, the path can draw random faults again.
        if (f != faults_.end() && f->second.times != 0) {
            fault = f->second;
            faulty = true;
            if (f->second.times > 0) --f->second.times;
        } else if (!storage && !page) {
            faulty = drawMisbehaviour(fault);
        }
        auto r = routes_.find({request.method, request.path});
        if (r != routes_.end()) handler = r->second;
        // An exact route wins over the patterns, and the first pattern that matches ends the loop.
        for (auto it = patternRoutes_.begin(); !handler && it != patternRoutes_.end(); ++it)
            if (std::get<0>(*it) == request.method && std::regex_match(request.path, std::get<1>(*it)))
                handler = std::get<2>(*it);
    }
    // When pause() returns false the handler does not run, and the request leaves neither an
    // answer nor a log entry.
    if (faulty && fault.delaySeconds > 0 && !connection.pause(fault.delaySeconds)) return;
    if (faulty && fault.status && fault.beforeRoute) {
        // A refusal before the route runs: nothing changes on the server.
        send(Reply{fault.status, fault.status == 401 ? "oauth_problem=token_rejected" : "<error>misbehaving</error>",
                   fault.status == 401 ? "application/x-www-form-urlencoded" : "application/xml; charset=utf-8"});
        return;
    }
    // Comes before the handler, so nothing changes on the server. The log shows status 0 for a
    // request that got no answer.
    if (faulty && fault.dropConnection) {
        logged.status = 0;
        log(logged);
        connection.close();
        return;
    }
    // The faults below apply after the route has run: its changes are kept even when the client
    // sees an error or a broken answer, which is the case a repeated request has to cope with.
    Reply reply = handler ? handler(logged, userId) : Reply{404, "<error>no such path</error>"};
    if (faulty && fault.replyDelaySeconds > 0 && !connection.pause(fault.replyDelaySeconds)) return;
    if (faulty && fault.hold && !holdAnswer(request.path)) return;
    if (faulty) {
        // Changes the number alone; the body is still the route's unless the next line replaces it
        // with XML whose elements do not close properly.
        if (fault.status) reply.status = fault.status;
        if (fault.malformedXml) reply.body = "<users><user><id>1</id><name>broken</user>";
        if (!fault.serverNotification.empty()) {
            std::string notice = "<server_notification>" + element("text", fault.serverNotification) +
                                 "</server_notification>";
            // The last "</" opens the root's closing tag, so the notice becomes the root's last
            // child: "<users></users>" gets it between the two tags. A body without a closing tag
            // is replaced by a small document that holds the notice.
            size_t close = reply.body.rfind("</");
            if (close == std::string::npos) reply.body = "<resources>" + notice + "</resources>";
            else reply.body.insert(close, notice);
        }
        if (fault.dropAfterHeaders) {
            // The headers promise 100000 bytes and half of the body follows before the connection
            // is reset, so a body shorter than that looks cut off to the client. It is logged here
            // because send() is not reached.
            logged.status = reply.status;
            log(logged);
            std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + HTTPTestServer::reason(reply.status) +
                               "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: 100000\r\n\r\n" +
                               reply.body.substr(0, reply.body.size() / 2);
            connection.send(head);
            connection.reset();
            return;
        }
    }
    send(reply);
}

bool SocialTestServer::drawMisbehaviour(Fault& fault) {
    // Random faults need both a seed and a positive rate. serve() calls this with `lock_` held,
    // which also protects the generator's state.
    if (!options_.misbehaveSeed || options_.misbehaveOneIn <= 0) return false;
    // splitmix64 from the seed: the same seed misbehaves on the same requests.
    if (!misbehaveState_) misbehaveState_ = options_.misbehaveSeed;
    auto next = [this] {
        uint64_t z = (misbehaveState_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    // With a rate of 10 about one request in ten is chosen. Every eligible request takes at least
    // one number from the sequence, so a repeatable run also needs the requests in the same order.
    if (next() % static_cast<uint64_t>(options_.misbehaveOneIn) != 0) return false;
    switch (next() % 5) {
        // From 0.2 to 2.999 seconds: the remainder runs from 0 to 2799 and is divided by 1000.
        // After the delay the request is answered normally.
        case 0: fault.delaySeconds = 0.2 + static_cast<double>(next() % 2800) / 1000; break;
        case 1: fault.status = 500; fault.beforeRoute = true; break;
        case 2: fault.status = 401; fault.beforeRoute = true; break;
        case 3: fault.dropConnection = true; break;
        // The one drawn fault that strikes after the route has run. The two refusals and the
        // dropped connection come before it and change nothing.
        default: fault.dropAfterHeaders = true; break;
    }
    return true;
}

// Checks the signature, then the files' signatures, then the nonce, and returns at the first
// failure with the reason in `refusal`. `userId` is filled from the token, and `rule` records
// which way of sorting the parameters the client used.
bool SocialTestServer::verify(LoggedRequest& logged, const std::vector<std::pair<std::string, std::size_t>>& blobs,
                              std::string& userId) {
    auto refuse = [&](const std::string& why) {
        logged.verified = false;
        logged.rule.clear();
        logged.refusal = why;
        return false;
    };
    Params signing;
    std::string signature;
    int signatures = 0;
    // Gathers what the client signed: every parameter except the signature itself and the files. A
    // file's own "_signature" field is an ordinary parameter and stays in.
    for (const auto& p : logged.parameters) {
        if (p.first == "oauth_signature") {
            signature = p.second;
            ++signatures;
            continue;
        }
        bool isBlob = std::any_of(blobs.begin(), blobs.end(), [&](const auto& b) { return b.first == p.first; });
        if (!isBlob) signing.push_back(p);
    }
    // Exactly one is accepted: a repeated signature is refused as well as an absent one.
    if (signatures != 1) return refuse("missing oauth_signature");
    if (logged.param("oauth_signature_method") != "HMAC-SHA1") return refuse("unsupported signature method");
    std::string consumerSecret;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (logged.param("oauth_consumer_key") != options_.consumerKey) return refuse("unknown consumer key");
        consumerSecret = options_.consumerSecret;
    }
    std::string timestamp = logged.param("oauth_timestamp");
    char* end = nullptr;
    long long ts = std::strtoll(timestamp.c_str(), &end, 10);
    // `end` must have reached the end of the text, so "123abc" is refused and not read as 123.
    if (timestamp.empty() || *end != '\0') return refuse("malformed timestamp");
    // The difference is taken without its sign, so a clock may be up to five minutes fast or slow.
    if (std::llabs(ts - nowSeconds()) > 300) return refuse("timestamp more than 300 s from the server's clock");
    std::string nonce = logged.param("oauth_nonce");
    if (nonce.empty()) return refuse("missing nonce");

    std::string tokenSecretValue, kind;
    // Asks whether the parameter is there, not whether it has a value. Without a token, as when a
    // request token is fetched, the secret stays empty and the key ends in "&": a consumer secret
    // "abc" gives "abc&".
    if (logged.hasParam("oauth_token")) {
        std::lock_guard<std::mutex> guard(lock_);
        tokenSecretValue = tokenSecret(logged.param("oauth_token"), kind, userId);
        if (kind.empty()) return refuse("token not issued by this server");
    }
    std::string key = percentEncode(consumerSecret) + "&" + percentEncode(tokenSecretValue);
    std::string host = logged.header("Host");
    // The address as signed: the host in lower case, with its port if the header has one, and the
    // path without the query, whose parameters are in `signing` already.
    std::string url = "http://" + serverLower(host) + logged.path;
    // The order of the two attempts matters for the log: a request whose parameters sort the same
    // both ways is recorded as "rfc5849".
    if (hmacSha1Base64(baseString(logged.method, url, signing, true), key) == signature) {
        logged.rule = "rfc5849";
    } else if (hmacSha1Base64(baseString(logged.method, url, signing, false), key) == signature) {
        logged.rule = "unescaped";
    } else {
        return refuse("signature does not verify");
    }
    for (auto& [name, size] : blobs) {
        // A file's signature covers its size written in decimal and not its bytes. For a file
        // "photo" of 1220 bytes, the field "photo_signature" must hold the HMAC of "1220" under
        // the same key.
        std::string expected = hmacSha1Base64(std::to_string(size), key);
        if (logged.param(name + "_signature") != expected) return refuse("blob " + name + " signature does not verify");
    }
    {
        // Only a request that verified spends its nonce.
        std::lock_guard<std::mutex> guard(lock_);
        if (!nonces_.insert(nonce).second) return refuse("nonce used before");
    }
    // A request token can be exchanged but opens no other path. `kind` is empty when no token was
    // sent, and such a request passes here.
    if (kind == "request" && logged.path != "/oauth/access_token") return refuse("request token used for a resource");
    logged.verified = true;
    return true;
}

// --- state ----------------------------------------------------------------------------------------

void SocialTestServer::exec(const std::string& sql) {
    // Takes no lock, as the access token route calls it with `lock_` held. SQLite allocates the
    // message, so it is copied before sqlite3_free and then thrown together with the SQL.
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
}

namespace {
// Owns one prepared statement and finalizes it on leaving the scope. As in SQLite itself, bind()
// counts parameters from 1 and text() counts columns from 0.
struct Statement {
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement& bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be bound.
        sqlite3_bind_text(stmt, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // A plain int converts equally well to this overload and to the double one and would not
    // compile, which is why callers cast to int64_t.
    Statement& bind(int i, int64_t v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    Statement& bind(int i, double v) {
        sqlite3_bind_double(stmt, i, v);
        return *this;
    }
    // True when a row is ready to read. An INSERT or UPDATE is carried out by the one call and
    // gives false, so its callers do not look at the result.
    bool step() { return sqlite3_step(stmt) == SQLITE_ROW; }
    std::string text(int i) {
        // A NULL column comes back as a null pointer, from which a std::string must not be made;
        // it is read as "".
        auto* t = sqlite3_column_text(stmt, i);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_stmt* stmt = nullptr;
};
}  // namespace

// The caller holds `lock_`. An unknown token is told by an empty `kind`; `userId` is then left as
// it was. For a request token the user id is the empty string it was stored with.
std::string SocialTestServer::tokenSecret(const std::string& token, std::string& kind, std::string& userId) {
    Statement s(db_, "SELECT secret, kind, user_id FROM tokens WHERE token = ?");
    s.bind(1, token);
    if (!s.step()) {
        kind.clear();
        return "";
    }
    kind = s.text(1);
    userId = s.text(2);
    return s.text(0);
}

// The caller holds `lock_`. The counter rises here and nowhere else in this code, and the access
// token route derives the new player's id from it.
SocialTestServer::Token SocialTestServer::storeToken(const std::string& kind, const std::string& userId) {
    ++tokenCounter_;
    // The first letter of the kind marks the token: "rt-" for a request token and "at-" for an
    // access token, followed by 20 hex digits. The secret has 32.
    Token t{kind.substr(0, 1) + "t-" + randomHex(10), randomHex(16)};
    Statement s(db_, "INSERT INTO tokens (token, secret, kind, user_id) VALUES (?, ?, ?, ?)");
    s.bind(1, t.token).bind(2, t.secret).bind(3, kind).bind(4, userId).step();
    return t;
}

void SocialTestServer::addUser(const User& user) {
    std::lock_guard<std::mutex> guard(lock_);
    // Replacing deletes the old row and adds a new one, so a user stored again moves to the end of
    // the order that users() returns.
    Statement s(db_, "INSERT OR REPLACE INTO users (id, name, gamer_score, picture_url) VALUES (?, ?, ?, ?)");
    s.bind(1, user.id).bind(2, user.name).bind(3, static_cast<int64_t>(user.gamerScore)).bind(4, user.pictureUrl).step();
}

std::vector<SocialTestServer::User> SocialTestServer::users() const {
    std::vector<User> out;
    {
        // The lock covers the query alone; the addresses are completed on the copies after it is
        // released.
        std::lock_guard<std::mutex> guard(lock_);
        Statement s(db_, "SELECT id, name, gamer_score, picture_url FROM users ORDER BY rowid");
        while (s.step()) out.push_back({s.text(0), s.text(1), sqlite3_column_int(s.stmt, 2), s.text(3)});
    }
    // A picture of this server's own is named by its path: the port is this run's.
    for (User& u : out)
        if (!u.pictureUrl.empty() && u.pictureUrl[0] == '/' && http_) u.pictureUrl = absoluteUrl(u.pictureUrl);
    return out;
}

// Packs the fields into one text in query form. Encoding both halves keeps a "&" or "=" inside a
// value from being read as a separator by definitions().
void SocialTestServer::define(const std::string& kind, const std::string& id, const Params& fields) {
    std::string encoded;
    for (const auto& [n, v] : fields) encoded += (encoded.empty() ? "" : "&") + percentEncode(n) + "=" + percentEncode(v);
    std::lock_guard<std::mutex> guard(lock_);
    // Updates in place where addUser() replaces: a definition that is set again keeps its row, and
    // with it its position in the list.
    Statement s(db_, "INSERT INTO definitions (kind, id, fields) VALUES (?, ?, ?)"
                     " ON CONFLICT (kind, id) DO UPDATE SET fields = excluded.fields");
    s.bind(1, kind).bind(2, id).bind(3, encoded).step();
}

std::vector<std::pair<std::string, SocialTestServer::Params>> SocialTestServer::definitions(
    const std::string& kind) const {
    std::lock_guard<std::mutex> guard(lock_);
    // In the order of first definition. The fields are parsed without the plus rule, because
    // percentEncode() writes a space as "%20".
    Statement s(db_, "SELECT id, fields FROM definitions WHERE kind = ? ORDER BY rowid");
    s.bind(1, kind);
    std::vector<std::pair<std::string, Params>> out;
    while (s.step()) out.emplace_back(s.text(0), parseQuery(s.text(1), false));
    return out;
}

// The first field with the name, or "" when there is none; an empty field looks the same.
std::string SocialTestServer::field(const Params& fields, const std::string& name) {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return "";
}

void SocialTestServer::storeDocument(const std::string& name, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    Statement s(db_, "INSERT OR REPLACE INTO documents (name, bytes) VALUES (?, ?)");
    s.bind(1, name);
    // Bound as a blob with its length, so the bytes may contain NULs; SQLite makes its own copy.
    sqlite3_bind_blob(s.stmt, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    s.step();
}

bool SocialTestServer::document(const std::string& name, std::string& bytes) const {
    std::lock_guard<std::mutex> guard(lock_);
    Statement s(db_, "SELECT bytes FROM documents WHERE name = ?");
    s.bind(1, name);
    // False means that no document has this name, and `bytes` is then left untouched.
    if (!s.step()) return false;
    const void* data = sqlite3_column_blob(s.stmt, 0);
    bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
    return true;
}

// A shortcut past the two token steps for a test that needs a signed-in player. It adds no user
// row, so the player has to be stored separately.
SocialTestServer::Token SocialTestServer::issueAccessToken(const std::string& userId) {
    std::lock_guard<std::mutex> guard(lock_);
    return storeToken("access", userId);
}

std::vector<SocialTestServer::Token> SocialTestServer::issuedTokens() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Both kinds of token, oldest first; a request token that has been exchanged is missing, since
    // its row was deleted.
    Statement s(db_, "SELECT token, secret FROM tokens ORDER BY rowid");
    std::vector<Token> out;
    while (s.step()) out.push_back({s.text(0), s.text(1)});
    return out;
}

// Adds a row for every call, so repeated scores of one player on one leaderboard are all kept, in
// the order they came.
void SocialTestServer::addScore(const Score& score) {
    std::lock_guard<std::mutex> guard(lock_);
    Statement s(db_, "INSERT INTO scores (user_id, leaderboard_id, score, display_text) VALUES (?, ?, ?, ?)");
    s.bind(1, score.userId).bind(2, score.leaderboardId).bind(3, score.score).bind(4, score.displayText).step();
}

std::vector<SocialTestServer::Score> SocialTestServer::scores() const {
    std::lock_guard<std::mutex> guard(lock_);
    Statement s(db_, "SELECT user_id, leaderboard_id, score, display_text FROM scores ORDER BY rowid");
    std::vector<Score> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), sqlite3_column_int64(s.stmt, 2), s.text(3)});
    return out;
}

// Sets the percentage without touching the player's gamer score; postAchievement() is the call
// that credits points.
void SocialTestServer::setAchievement(const Achievement& a) {
    std::lock_guard<std::mutex> guard(lock_);
    Statement s(db_, "INSERT OR REPLACE INTO achievements (user_id, achievement_id, percent) VALUES (?, ?, ?)");
    s.bind(1, a.userId).bind(2, a.achievementId).bind(3, a.percentComplete).step();
}

void SocialTestServer::postAchievement(const Achievement& a, int gamerscore) {
    std::lock_guard<std::mutex> guard(lock_);
    double before = 0;
    {
        // The old percentage has to be read before the row is replaced below. The inner scope
        // finalizes the query first, and the lock held throughout keeps another post from coming
        // between.
        Statement q(db_, "SELECT percent FROM achievements WHERE user_id = ? AND achievement_id = ?");
        q.bind(1, a.userId).bind(2, a.achievementId);
        if (q.step()) before = sqlite3_column_double(q.stmt, 0);
    }
    Statement s(db_, "INSERT OR REPLACE INTO achievements (user_id, achievement_id, percent) VALUES (?, ?, ?)");
    s.bind(1, a.userId).bind(2, a.achievementId).bind(3, a.percentComplete).step();
    // Points are credited on the step to 100 and not again: going from 60 to 100 with 10 points
    // adds 10, and posting 100 once more adds none.
    if (before >= 100 || a.percentComplete < 100 || gamerscore <= 0) return;
    Statement credit(db_, "UPDATE users SET gamer_score = gamer_score + ? WHERE id = ?");
    credit.bind(1, static_cast<int64_t>(gamerscore)).bind(2, a.userId).step();
}

std::vector<SocialTestServer::Achievement> SocialTestServer::achievements() const {
    std::lock_guard<std::mutex> guard(lock_);
    Statement s(db_, "SELECT user_id, achievement_id, percent FROM achievements ORDER BY rowid");
    std::vector<Achievement> out;
    while (s.step()) out.push_back({s.text(0), s.text(1), sqlite3_column_double(s.stmt, 2)});
    return out;
}

// --- replies ------------------------------------------------------------------------------------------

std::string SocialTestServer::escape(const std::string& text) {
    // One pass over the original characters, so the "&" of an escape just written is not escaped
    // again.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// The text is escaped and the name is not, so the name must be a valid tag. Finished XML passed as
// text would come out as visible markup.
std::string SocialTestServer::element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + escape(text) + "</" + name + ">";
}

// Header and elements are finished XML and go in unchanged; escaping them is the job of element(),
// with which they are built.
std::string SocialTestServer::list(const std::string& root, const std::vector<std::string>& elements,
                                   const std::string& header) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">" + header;
    for (auto& e : elements) out += e;
    return out + "</" + root + ">";
}

std::string SocialTestServer::paginationHeader(int currentPage, int totalPages, int perPage, int totalEntries,
                                               int currentOffset) {
    return "<pagination_header>" + element("current_page", std::to_string(currentPage)) +
           element("total_pages", std::to_string(totalPages)) + element("per_page", std::to_string(perPage)) +
           element("total_entries", std::to_string(totalEntries)) +
           element("current_offset", std::to_string(currentOffset)) + "</pagination_header>";
}

std::string SocialTestServer::resourceSections(const std::vector<Section>& sections, const std::string& metaData) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resource_sections>";
    // The table_meta_data element is left out entirely when there is no meta data, and likewise
    // takes finished XML.
    if (!metaData.empty()) out += "<table_meta_data>" + metaData + "</table_meta_data>";
    for (const Section& s : sections) {
        out += "<resource_section>" + element("name", s.name) + element("identifier", s.identifier) +
               "<resources>" + s.header;
        for (auto& e : s.elements) out += e;
        out += "</resources></resource_section>";
    }
    return out + "</resource_sections>";
}

// A user without a picture gets no profile_picture_url element at all, rather than an empty one.
std::string SocialTestServer::userXml(const User& user) {
    return "<user>" + element("id", user.id) + element("name", user.name) +
           element("gamer_score", std::to_string(user.gamerScore)) +
           (user.pictureUrl.empty() ? std::string() : element("profile_picture_url", user.pictureUrl)) + "</user>";
}

// Two digits for each byte, high half first, so 10 bytes give 20 characters and the byte 0x0f
// gives "0f".
std::string SocialTestServer::randomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    RAND_bytes(buf.data(), static_cast<int>(buf.size()));
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : buf) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
