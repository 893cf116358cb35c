#pragma once
// The web-UI download server on loopback: the manifest at
// "/webui/manifest/ios.<application>.<dpi>" (with "Last-Modified", and 304
// for a matching "If-Modified-Since"), the zip update at "/webui/assets" (an
// archive of the requested files, built with minizip for each request), the
// single files at "/webui/<path>". Faults are set per path: a status, a dropped
// connection, a stall; single downloads can be held back to watch how many
// run at once.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HTTPTestServer.h"

class WebUITestServer {
public:
    enum class Fault { None, Status, Drop, Stall };

    WebUITestServer();
    ~WebUITestServer();

    // "http://127.0.0.1:PORT/", the client's server-url.
    std::string baseURL() const;
    int port() const { return server_.port(); }

    // --- content -----------------------------------------------------------------
    void setFile(const std::string& path, const std::string& content);
    void setManifest(const std::string& text, const std::string& lastModified = "");
    // A manifest line "path sha1" for every file, in path order.
    std::string manifestOfFiles() const;
    static std::string sha1Hex(const std::string& bytes);
    // Archives of these entries (names as given, content) are answered by
    // the zip update instead of the requested files.
    void setZipOverride(const std::vector<std::pair<std::string, std::string>>& entries);
    // Requested files left out of the built archive.
    void omitFromZip(const std::string& path);
    // A header every manifest and zip-update reply carries besides its own.
    void addReplyHeader(const std::string& name, const std::string& value);
    // A zip archive of the entries, built with minizip's own writer.
    static std::string buildZip(const std::vector<std::pair<std::string, std::string>>& entries);

    // --- faults --------------------------------------------------------------------
    // path "assets" for the zip update, "manifest" for the manifest, else a file path.
    void setFault(const std::string& path, Fault fault, int status = 500);
    void clearFault(const std::string& path);
    // Single downloads wait until released (or the server stops).
    void holdSingleDownloads(bool hold);
    void releaseOneSingleDownload();

    // --- what happened ----------------------------------------------------------------
    int manifestHits() const { return server_.hits(manifestPathSeen_.empty() ? "-" : manifestPathSeen_); }
    std::string lastManifestPath() const;
    std::string lastIfModifiedSince() const;
    int zipHits() const { return server_.hits("/webui/assets"); }
    // The "files[][path]" values of the last zip update, in order.
    std::vector<std::string> lastZipPaths() const;
    int fileHits(const std::string& path) const { return server_.hits("/webui/" + path); }
    int singleDownloads() const { return singles_; }
    int singlesInFlight() const { return inFlight_; }
    int mostSinglesAtOnce() const { return most_; }

    static std::string urlDecode(const std::string& text);

private:
    bool applyFault(const std::string& key, HTTPTestServer::Connection& c);
    void handleRequest(const HTTPTestServer::Request& req, HTTPTestServer::Connection& c);

    mutable std::mutex lock_;
    std::condition_variable released_;
    std::map<std::string, std::string> files_;
    std::string manifest_;
    std::string lastModified_;
    std::string manifestPathSeen_;
    std::string lastIfModifiedSince_;
    bool zipOverride_ = false;
    std::string zipOverrideArchive_;
    std::set<std::string> omitted_;
    std::vector<std::pair<std::string, std::string>> replyHeaders_;
    std::map<std::string, std::pair<Fault, int>> faults_;
    bool hold_ = false;
    int releases_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> singles_{0}, inFlight_{0}, most_{0};
    std::vector<std::string> lastZipPaths_;
    // Last, so that it is destroyed first: its destructor joins the handler
    // threads, which still use the members above.
    HTTPTestServer server_;
};
