#pragma once
// A loopback peer playing the social network's REST endpoint
// ("/restserver.php") and a session proxy ("/session-proxy", also served as
// the social server's "/fbconnect/get_session"). REST calls come
// as multipart POSTs; the peer reads the form, checks the MD5 signature by
// its own reading of the rules (parameters sorted by name without case,
// name=value joined, then the application secret for the token calls or, when
// "ss" is set, the secret of the session the key names, else the
// application secret) and answers the method's scripted XML, or an
// "error_response" (code 104) when the signature is wrong and (code 3) when
// the method is unknown. Every call is recorded.
//
// It also serves the Connect pages: "/login.php", whose form, when
// submitted, navigates by script to its "next" address with
// "?auth_token=TOKEN&x=y" (or to `loginAnswer` when set) and whose cancel
// link goes to "fbconnect:cancel"; "/connect/prompt_permission.php", whose
// form navigates to its "next" and whose cancel link to its "cancel"; and
// "/connect/prompt_feed.php", which takes the story as a posted form. Page
// requests are recorded apart from the REST calls.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "HTTPTestServer.h"

class FacebookTestServer {
public:
    struct Call {
        std::string httpMethod, path, query, contentType, userAgent;
        std::vector<std::pair<std::string, std::string>> params;  // in the order sent
        std::string attachmentType;  // the Content-Type of a file part, "" when none
        std::string attachment;
        bool signatureValid = false;
        std::string param(const std::string& name) const;
        bool has(const std::string& name) const;
    };

    FacebookTestServer();

    std::string restURL() const { return server.url("/restserver.php"); }
    std::string proxyURL() const { return server.url("/session-proxy"); }
    std::string rootURL() const { return server.url("/"); }

    // The XML the method answers with (HTTP 200).
    void reply(const std::string& method, const std::string& xml);
    // Names left out of the check, as the client signs only string values.
    void leaveUnsigned(const std::string& name);
    void addSession(const std::string& key, const std::string& secret);
    // Closes the connection of the method's calls without an answer.
    void drop(const std::string& method);

    std::vector<Call> calls();
    // The page requests, in order (params from the query, then a posted form).
    std::vector<Call> pages();
    int pageCount(const std::string& path);
    int callCount();
    // The signature as the peer computes it over `params` (without "sig").
    std::string signatureFor(const std::vector<std::pair<std::string, std::string>>& params,
                             const std::string& secret);

    std::string appSecret = "app-secret";
    std::string proxyReply = "<auth_getSession_response><session_key>proxy-key</session_key><uid>77</uid>"
                             "<expires>0</expires><secret>proxy-secret</secret></auth_getSession_response>";

    std::string loginToken = "T-4f2a";
    // When set, the login form's address instead of "next" with the token.
    std::string loginAnswer;
    // The same, set while the server may already be serving (a page a web
    // view still loads): under the lock the serving thread reads it with.
    void setLoginAnswer(const std::string& answer) {
        std::lock_guard<std::mutex> g(lock_);
        loginAnswer = answer;
    }
    // Markup added to the login page under its form (links to follow).
    std::string loginPageExtra;
    // When set, the login page answers with this status and no page.
    int loginStatus = 200;

private:
    void servePage(const HTTPTestServer::Request& request, HTTPTestServer::Connection& connection);
    void serveRest(const HTTPTestServer::Request& request, HTTPTestServer::Connection& connection);

    std::mutex lock_;
    std::map<std::string, std::string> replies_;
    std::set<std::string> unsigned_, dropped_;
    std::map<std::string, std::string> sessions_;
    std::vector<Call> calls_;
    std::vector<Call> pages_;

public:
    // Declared last, so that it goes first: its handler threads end before the
    // state they read and write is destroyed.
    HTTPTestServer server;
};
