// The loopback server's web-UI crash report: a signed POST of the paths whose
// cached files no longer match ("bad_sha1[]", one field per path), logged
// for the tests to read and answered with an empty JSON object.
#include "SocialTestServer.h"

void SocialTestServer::installWebUIRoutes() {
    route("POST", "/webui/crash_report", [](const LoggedRequest&, const std::string&) {
        return Reply{200, "{}", "application/json"};
    });
}

bool SocialTestServer::isWebUIDownload(const std::string& path) {
    return path.rfind("/webui/", 0) == 0 && path != "/webui/crash_report";
}
