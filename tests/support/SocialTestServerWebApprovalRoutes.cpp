// The web approval page of the loopback server: one page for any game name,
// its body's class chosen by the test, and the two answer links.
#include "SocialTestServerWebApprovalRoutes.h"

// Registers the page's route. The handler holds the shared state rather than this object, so it
// still works after the object is gone.
WebApprovalRoutes::WebApprovalRoutes(SocialTestServer& server) {
    std::shared_ptr<State> state = state_;
    server.routeMatching("GET", "/web_views/simple_intro/[^/]+", [state](const SocialTestServer::LoggedRequest&, const std::string&) {
        std::string bodyClass;
        {
            // The lock covers only the copy of the class name; the page is built after it is
            // released.
            std::lock_guard<std::mutex> guard(state->lock);
            bodyClass = state->bodyClass;
        }
        return SocialTestServer::Reply{200, page(bodyClass), "text/html; charset=utf-8"};
    });
}

// Takes effect from the next request; pages already sent do not change.
void WebApprovalRoutes::setBodyClass(const std::string& bodyClass) {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->bodyClass = bodyClass;
}

// Needs no server or state, so a test can build the same HTML to compare. The class is placed in
// the attribute as given, so it should be plain class names.
std::string WebApprovalRoutes::page(const std::string& bodyClass) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Approve</title>"
           "<style>body{margin:0;font-family:sans-serif;background:#eef2ee;color:#185150;text-align:center}"
           "h1{font-size:20px;margin:24px 12px 8px}p{font-size:14px;margin:0 24px 16px;color:#3c6e51}"
           "a{display:inline-block;margin:6px;padding:10px 20px;border-radius:6px;text-decoration:none;color:#fff}"
           "#approve{background:#3c6e51}#decline{background:#808080}</style></head>"
           "<body class=\"" + bodyClass + "\"><h1>Play with VuzoVedev?</h1>"
           "<p>Compare your scores with friends and earn achievements.</p>"
           "<a id=\"approve\" href=\"vuzovedev:approve\">Use VuzoVedev</a>"
           "<a id=\"decline\" href=\"vuzovedev:decline\">No Thanks</a></body></html>";
}
