// The news ticker's lines: "tickers.xml" answers the lines the test gave (the
// server's few stock lines until then), as one page of "ticker" records.
#include <string>
#include <vector>

#include "SocialTestServer.h"

void installTickerRoutes(SocialTestServer& server, const std::vector<std::string>& messages) {
    std::vector<std::string> elements;
    for (const std::string& m : messages)
        elements.push_back("<ticker><message>" + SocialTestServer::escape(m) + "</message><created_at>2026-12-13T04:00:00Z</created_at></ticker>");
    server.route("GET", "/tickers.xml", [elements](const SocialTestServer::LoggedRequest&, const std::string&) {
        return SocialTestServer::Reply{200, SocialTestServer::list("resources", elements)};
    });
}
