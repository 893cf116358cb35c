/*
 * Runs each row of a request table as a single call and checks both sides of it: the request that
 * the server logged and the action that the observer recorded. Parameters that the client itself
 * adds are filtered out before the comparison.
 */
#include "ServiceFixture.h"

NS_IMPLEMENT_CLASS(ServiceCaller, NSObject, cls.method("succeeded:", &ServiceCaller::succeeded);
                   cls.method("failed:", &ServiceCaller::failed);)

SocialTestServer::Params ServiceFixture::ownParameters(const SocialTestServer::LoggedRequest& r) {
    SocialTestServer::Params out;
    for (auto& p : r.parameters) {
        const std::string& n = p.first;
        // rfind with position 0 tests for a prefix. The suffix "_signature" has 10 characters, so
        // the length check keeps the subtraction from wrapping on shorter names.
        bool clients = n.rfind("oauth_", 0) == 0 || n.rfind("info_client_", 0) == 0 || n == "session_id" ||
                       n == "parental_controls_enabled" ||
                       (n.size() > 10 && n.compare(n.size() - 10, 10, "_signature") == 0);
        if (!clients) out.push_back(p);
    }
    return out;
}

void ServiceFixture::checkRequests(const std::vector<RequestRow>& rows) {
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Both logs are emptied for each row, so the counts of exactly 1 below concern this call
        // alone.
        server_.clearLog();
        clearActions();
        Ref<ServiceCaller> caller = NSCreate<ServiceCaller>();
        row.call(caller);
        ASSERT_TRUE(spinUntil([&] { return caller->ended() > 0; }));
        auto log = server_.requestLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, row.method);
        EXPECT_EQ(log[0].path, row.path);
        EXPECT_TRUE(log[0].verified) << log[0].refusal;
        EXPECT_EQ(ownParameters(log[0]), row.params);
        auto issued = actions();
        ASSERT_EQ(issued.size(), 1u);
        EXPECT_EQ(issued[0].requestType, row.requestType);
        EXPECT_EQ(issued[0].hasNotice ? issued[0].noticeText : std::string(), row.notice);
        EXPECT_EQ(issued[0].callerTellsFailure, row.callerTellsFailure);
    }
}
