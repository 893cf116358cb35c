#pragma once
// The web approval page for the approval screens' tests
// (SocialTestServerWebApprovalRoutes.cpp): a test installs it on its server.
//
//   GET /web_views/simple_intro/NAME  a small page whose body has the class
//       set here ("landscape" unless changed), with two links:
//       "vuzovedev:approve" (id "approve") and "vuzovedev:decline" (id "decline")
// A page that never comes is the server's fault for the path (a long delay).
#include <memory>
#include <mutex>
#include <string>

#include "SocialTestServer.h"

class WebApprovalRoutes {
public:
    explicit WebApprovalRoutes(SocialTestServer& server);
    void setBodyClass(const std::string& bodyClass);
    // The page's HTML for a body class.
    static std::string page(const std::string& bodyClass);

private:
    struct State {
        std::mutex lock;
        std::string bodyClass = "landscape";
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
