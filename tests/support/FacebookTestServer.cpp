/*
 * Plays the Facebook side for a client under test: web pages for login, permission and story
 * prompts, a signed REST endpoint, and a session proxy. Page requests are logged in pages_, REST
 * and proxy requests in calls_, each as a Call with its decoded parameters. REST answers are
 * canned XML set beforehand with reply, and they are given out once the MD5 signature matches the
 * application's or the session's secret. Handlers and test accessors share these logs and tables
 * under lock_, so a test sets up its replies and sessions first, drives the client, then reads the
 * logs.
 */
#include "FacebookTestServer.h"

#include <openssl/evp.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
const char* const kBoundaryPrefix = "boundary=";

// Two lowercase hex digits per digest byte, so an MD5 comes out as 32 characters. The buffer has a
// third place for the terminating null.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    char pair[3];
    for (unsigned i = 0; i < length; ++i) {
        snprintf(pair, sizeof pair, "%02x", digest[i]);
        out += pair;
    }
    return out;
}

// The -1 for a character that is no hex digit is what percentDecode uses to recognise a broken
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape counts only with two hex digits after the percent sign; otherwise the sign is
        // kept as it is. So "a%20b+c" becomes "a b c", and "100%" stays unchanged.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

// Text made safe inside a single-quoted script string of an HTML page.
std::string scriptText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '\'') out += '\\';
        // Written as an escape so that a "</script>" inside the value can't end the script element
        // early. The script still sees the same character.
        if (c == '<') {
            out += "\\x3c";
            continue;
        }
        out += c;
    }
    return out;
}

// Splits first and decodes afterwards, so an encoded "&" or "=" stays part of its value. "a=1&b"
// gives a with "1" and b with an empty value.
void readQuery(const std::string& query, std::vector<std::pair<std::string, std::string>>& params) {
    size_t at = 0;
    // An empty query adds nothing. The "<=" lets a trailing "&" yield one last pair with empty
    // name and value.
    while (!query.empty() && at <= query.size()) {
        size_t amp = query.find('&', at);
        std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        // Without "=", eq is npos and the first substr takes the whole pair as the name. With
        // several, the first one splits.
        params.emplace_back(percentDecode(pair.substr(0, eq)), eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1)));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
}

// A browser's multipart form: parts between "--boundary" lines, the last
// closed by "--boundary--".
void readMultipart(const std::string& contentType, const std::string& body,
                   std::vector<std::pair<std::string, std::string>>& params) {
    // Appends to params and leaves them untouched when the header names no boundary. Values are
    // taken raw, with no percent-decoding.
    size_t b = contentType.find("boundary=");
    if (b == std::string::npos) return;
    std::string boundary = "--" + contentType.substr(b + 9);
    size_t at = body.find(boundary);
    while (at != std::string::npos) {
        size_t start = at + boundary.size();
        if (body.compare(start, 2, "--") == 0) break;
        size_t headEnd = body.find("\r\n\r\n", start);
        size_t next = body.find("\r\n" + boundary, start);
        // Stops at a part that is cut off. A blank line found beyond the next boundary belongs to
        // a later part, so it can't end this part's headers. Parts read before that are kept.
        if (headEnd == std::string::npos || next == std::string::npos || headEnd > next) break;
        std::string head = body.substr(start, headEnd - start);
        size_t n = head.find("name=\"");
        if (n != std::string::npos) {
            size_t close = head.find('"', n + 6);
            params.emplace_back(head.substr(n + 6, close - n - 6), body.substr(headEnd + 4, next - headEnd - 4));
        }
        // Skips the CRLF so that at points to the boundary itself, as the first find left it.
        at = next + 2;
    }
}

// The message goes into the XML unescaped, so pass text without markup characters.
std::string errorReply(int code, const std::string& message) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error_response><error_code>" + std::to_string(code) +
           "</error_code><error_msg>" + message + "</error_msg><request_args list=\"true\"/></error_response>";
}
}  // namespace

// The first parameter of that name wins. A missing one and an empty one both give an empty string;
// use has to tell them apart.
std::string FacebookTestServer::Call::param(const std::string& name) const {
    for (auto& [n, v] : params)
        if (n == name) return v;
    return "";
}

bool FacebookTestServer::Call::has(const std::string& name) const {
    for (auto& p : params)
        if (p.first == name) return true;
    return false;
}

FacebookTestServer::FacebookTestServer() {
    // The handlers keep a pointer to this object, so it must stay in place while requests are
    // served.
    for (const char* page : {"/login.php", "/connect/prompt_permission.php", "/connect/prompt_feed.php"})
        server.handle(page, [this](const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) { servePage(r, c); });
    server.handle("/restserver.php", [this](const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) {
        serveRest(r, c);
    });
    // The social server's proxy, where the client's own Connect screens find it.
    for (const char* proxy : {"/session-proxy", "/fbconnect/get_session"})
        server.handle(proxy, [this](const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) {
            // Proxy requests go into the same log as REST calls, so calls and callCount cover
            // both.
            Call call;
            call.httpMethod = r.method;
            call.path = r.path;
            call.query = r.query;
            call.userAgent = r.header("User-Agent");
            size_t at = 0;
            while (at <= r.query.size() && !r.query.empty()) {
                size_t amp = r.query.find('&', at);
                std::string pair = r.query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
                size_t eq = pair.find('=');
                // Split before decoding, as in readQuery: "auth_token=a%26b" gives the single
                // value "a&b".
                call.params.emplace_back(percentDecode(pair.substr(0, eq)),
                                         eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1)));
                if (amp == std::string::npos) break;
                at = amp + 1;
            }
            std::string body;
            {
                std::lock_guard<std::mutex> g(lock_);
                calls_.push_back(call);
                // The same reply whatever the query holds. It is copied under the lock and sent
                // after the lock is released.
                body = proxyReply;
            }
            c.respond(200, body, {{"Content-Type", "text/xml"}});
        });
}

// Logs the request, then builds the page for its path. The lock is held while the page is built,
// since the login settings are read along the way.
void FacebookTestServer::servePage(const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) {
    Call call;
    call.httpMethod = r.method;
    call.path = r.path;
    call.query = r.query;
    call.contentType = r.header("Content-Type");
    call.userAgent = r.header("User-Agent");
    readQuery(r.query, call.params);
    // Form fields are added behind the query's, so for a name present in both, param returns the
    // query's value.
    if (r.method == "POST") readMultipart(call.contentType, r.body, call.params);
    std::string page;
    int status = 200;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Logged before the status is looked at, so a login page that is answered with an error
        // still counts in pageCount.
        pages_.push_back(call);
        if (r.path == "/login.php") {
            status = loginStatus;
            // Where the login form leads. With next "app:ok" and token "T" it is
            // "app:ok?auth_token=T&x=y"; a loginAnswer that isn't empty replaces the whole
            // address.
            std::string answer = loginAnswer.empty() ? call.param("next") + "?auth_token=" + loginToken + "&x=y" : loginAnswer;
            // Submitting runs answer() and returns false, so the browser navigates to the address
            // above and never posts the typed email and password. loginPageExtra goes in as raw
            // HTML ahead of the script.
            page = "<html><head><title>Log in to Facebook</title>"
                   "<meta name='viewport' content='width=device-width'></head>"
                   "<body style='font-family: sans-serif; background: #fff; margin: 12px'>"
                   "<p>Log in to use your Facebook account with this game.</p>"
                   "<form id='login' onsubmit='answer(); return false;'>"
                   "<p>Email: <input id='email' name='email' type='text'></p>"
                   "<p>Password: <input id='pass' name='pass' type='password'></p>"
                   "<p><input id='submit' type='submit' value='Log in'> <a id='cancel' href='fbconnect:cancel'>Cancel</a></p>"
                   "</form>" + loginPageExtra + "<script>function answer() { window.location.href = '" + scriptText(answer) + "'; }</script>"
                   "</body></html>";
        } else if (r.path == "/connect/prompt_permission.php") {
            // Allow leads to the request's next address and the link to its cancel address, so the
            // client learns the choice from the navigation.
            page = "<html><head><title>Request for Permission</title></head>"
                   "<body style='font-family: sans-serif; background: #fff; margin: 12px'>"
                   "<p>The game asks for the permission " + call.param("ext_perm") + ".</p>"
                   "<form id='grant' onsubmit='answer(); return false;'><input id='allow' type='submit' value='Allow'> "
                   "<a id='cancel' href='" + call.param("cancel") + "'>Don&#39;t allow</a></form>"
                   "<script>function answer() { window.location.href = '" + scriptText(call.param("next")) + "'; }</script>"
                   "</body></html>";
        } else {
            // Of the paths registered for this handler only /connect/prompt_feed.php gets here.
            // Publishing leads to callback, where the other pages use next.
            page = "<html><head><title>Publish Story</title></head>"
                   "<body style='font-family: sans-serif; background: #fff; margin: 12px'>"
                   "<p id='prompt'>" + call.param("user_message_prompt") + "</p>"
                   "<form id='publish' onsubmit='answer(); return false;'><input id='post' type='submit' value='Publish'> "
                   "<a id='cancel' href='" + call.param("cancel") + "'>Skip</a></form>"
                   "<script>function answer() { window.location.href = '" + scriptText(call.param("callback")) + "'; }</script>"
                   "</body></html>";
        }
    }
    // Only the login branch changes status, so the other two pages are answered with 200. An error
    // has an empty body.
    if (status != 200)
        c.respond(status, "", {{"Content-Type", "text/html"}});
    else
        c.respond(200, page, {{"Content-Type", "text/html; charset=utf-8"}});
}

std::vector<FacebookTestServer::Call> FacebookTestServer::pages() {
    std::lock_guard<std::mutex> g(lock_);
    return pages_;
}

int FacebookTestServer::pageCount(const std::string& path) {
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    // Compares the path without the query; each match adds 1.
    for (const Call& p : pages_) n += p.path == path;
    return n;
}

void FacebookTestServer::reply(const std::string& method, const std::string& xml) {
    std::lock_guard<std::mutex> g(lock_);
    // Replaces an earlier reply for the method. A correctly signed call to a method with no entry
    // gets error 3.
    replies_[method] = xml;
}

void FacebookTestServer::leaveUnsigned(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    // For parameters the client sends but does not sign: serveRest leaves these names out when it
    // recomputes the signature. "sig" need not be listed, as signatureFor skips it.
    unsigned_.insert(name);
}

void FacebookTestServer::addSession(const std::string& key, const std::string& secret) {
    std::lock_guard<std::mutex> g(lock_);
    // serveRest looks the secret up here for calls that send ss=1 with this session key.
    sessions_[key] = secret;
}

void FacebookTestServer::drop(const std::string& method) {
    std::lock_guard<std::mutex> g(lock_);
    // The call is still parsed, checked and logged; then the connection is reset in place of a
    // reply.
    dropped_.insert(method);
}

std::vector<FacebookTestServer::Call> FacebookTestServer::calls() {
    std::lock_guard<std::mutex> g(lock_);
    return calls_;
}

int FacebookTestServer::callCount() {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(calls_.size());
}

// Joins the parameters as name=value with nothing between them, appends the secret and takes the
// MD5. For b=2, A=1, sig=x and the secret "s", the hashed text is "A=1b=2s".
std::string FacebookTestServer::signatureFor(const std::vector<std::pair<std::string, std::string>>& params,
                                             const std::string& secret) {
    std::vector<std::pair<std::string, std::string>> sorted;
    for (auto& p : params)
        if (p.first != "sig") sorted.push_back(p);
    // Names sort without regard to case. The stable sort keeps equal names in the order they were
    // sent, so the result doesn't vary.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto& a, auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
    std::string text;
    for (auto& [name, value] : sorted) text += name + "=" + value;
    return md5Hex(text + secret);
}

// Reads the multipart body, checks the signature, picks the canned reply and logs the call. Errors
// also go out with HTTP status 200, as the XML carries the code.
void FacebookTestServer::serveRest(const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) {
    Call call;
    call.httpMethod = r.method;
    call.path = r.path;
    call.query = r.query;
    call.contentType = r.header("Content-Type");
    call.userAgent = r.header("User-Agent");
    size_t b = call.contentType.find(kBoundaryPrefix);
    std::string boundary = b == std::string::npos ? "" : call.contentType.substr(b + strlen(kBoundaryPrefix));
    // Each part: "--boundary" CRLF, headers, CRLF CRLF, value, CRLF.
    std::string marker = "--" + boundary + "\r\n";
    // Without a boundary the loop is skipped and the call has no parameters.
    size_t at = boundary.empty() ? std::string::npos : r.body.find(marker);
    while (at != std::string::npos) {
        size_t start = at + marker.size();
        size_t headEnd = r.body.find("\r\n\r\n", start);
        if (headEnd == std::string::npos) break;
        std::string head = r.body.substr(start, headEnd - start);
        // A value ends where the next marker line begins, so a part is taken only when another
        // marker follows it.
        size_t next = r.body.find("\r\n" + marker, headEnd + 4);
        if (next == std::string::npos) break;
        std::string value = r.body.substr(headEnd + 4, next - headEnd - 4);
        size_t n = head.find("name=\"");
        size_t t = head.find("Content-Type: ");
        // A part with a content type is taken as the attachment and does not become a parameter,
        // so it stays out of the signature. A later one replaces it. The 14 is the length of
        // "Content-Type: ".
        if (t != std::string::npos) {
            size_t end = head.find("\r\n", t);
            call.attachmentType = head.substr(t + 14, end == std::string::npos ? std::string::npos : end - t - 14);
            call.attachment = value;
        } else if (n != std::string::npos) {
            size_t close = head.find('"', n + 6);
            call.params.emplace_back(head.substr(n + 6, close - n - 6), value);
        }
        at = next + 2;
    }
    std::string method = call.param("method");
    std::string reply;
    bool drop = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        std::vector<std::pair<std::string, std::string>> signedParams;
        for (auto& p : call.params)
            if (!unsigned_.count(p.first)) signedParams.push_back(p);
        // These two are checked with the application's secret even when ss=1 is sent, since the
        // client has no session yet when it calls them.
        bool special = method == "facebook.auth.getSession" || method == "facebook.auth.createToken";
        std::string secret = appSecret;
        if (!special && call.param("ss") == "1") {
            auto s = sessions_.find(call.param("session_key"));
            // An unknown session key gets a filler secret, so a signature made with any other
            // secret mismatches and the client sees error 104.
            secret = s == sessions_.end() ? "\x01no session" : s->second;
        }
        call.signatureValid = signatureFor(signedParams, secret) == call.param("sig");
        auto found = replies_.find(method);
        // The signature is judged before the method is looked up, so a badly signed call to an
        // unknown method gets 104, not 3.
        if (!call.signatureValid)
            reply = errorReply(104, "Incorrect signature");
        else if (found == replies_.end())
            reply = errorReply(3, "Unknown method");
        else
            reply = found->second;
        drop = dropped_.count(method) > 0;
        // Logged before anything is sent, so a test whose client has its reply will find the call
        // in calls().
        calls_.push_back(call);
    }
    if (drop) {
        c.reset();
        return;
    }
    c.respond(200, reply, {{"Content-Type", "text/xml; charset=utf-8"}});
}
