/*
 * Serves the web-UI client from content kept in memory and records what was asked for. Requests
 * reach handleRequest, which sorts them by path under "/webui/" into the manifest, the POSTed zip
 * update and single files, letting applyFault answer first where a fault is set. A test changes
 * content, faults and holds through the setters while requests run, so both sides share the
 * members under lock_. Replies are sent after the lock is dropped, from copies taken under it.
 * Held downloads sleep on released_ until a release, the end of the hold or the destructor wakes
 * them.
 */
#include "WebUITestServer.h"

#include <optional>

#include <openssl/sha.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <sstream>

WebUITestServer::WebUITestServer() {
    // server_ is declared last, so the members the handler uses already exist when it is
    // registered.
    server_.handleUnknown([this](const HTTPTestServer::Request& req, HTTPTestServer::Connection& c) { handleRequest(req, c); });
}

WebUITestServer::~WebUITestServer() {
    {
        // The flags change under the lock although stopping_ is atomic: a download that has just
        // tested them and is about to sleep would otherwise miss the notification.
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
        hold_ = false;
    }
    // The held handlers must wake here, because server_ is destroyed right after this body and
    // joins their threads.
    released_.notify_all();
}

std::string WebUITestServer::baseURL() const { return server_.url("/"); }

void WebUITestServer::setFile(const std::string& path, const std::string& content) {
    std::lock_guard<std::mutex> g(lock_);
    files_[path] = content;
}

void WebUITestServer::setManifest(const std::string& text, const std::string& lastModified) {
    std::lock_guard<std::mutex> g(lock_);
    manifest_ = text;
    // An empty date switches off both the "Last-Modified" header and the 304 answer.
    lastModified_ = lastModified;
}

std::string WebUITestServer::sha1Hex(const std::string& bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        // High half of the byte first: 0xAF gives "af", so the 20 bytes become 40 lowercase
        // digits.
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string WebUITestServer::manifestOfFiles() const {
    std::lock_guard<std::mutex> g(lock_);
    std::string text;
    for (const auto& [path, content] : files_) text += path + " " + sha1Hex(content) + "\n";
    return text;
}

void WebUITestServer::setZipOverride(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Built once here, not for each request: a large archive compressed anew
    // for every retry kept the server's threads busy past the client's time
    // limits on a loaded machine.
    std::string archive = buildZip(entries);
    // Taken after the compression, so that requests are not blocked while the archive is built.
    std::lock_guard<std::mutex> g(lock_);
    zipOverride_ = true;
    zipOverrideArchive_ = std::move(archive);
}

void WebUITestServer::omitFromZip(const std::string& path) {
    std::lock_guard<std::mutex> g(lock_);
    // Affects archives built from files_; an override archive is sent as it is, and the file can
    // still be downloaded singly.
    omitted_.insert(path);
}

std::string WebUITestServer::buildZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    char name[] = "/tmp/webui-zip-XXXXXX";
    // Creates the file to reserve a unique name. The descriptor is closed at once because minizip
    // opens the file by name.
    int fd = mkstemp(name);
    if (fd < 0) return "";
    close(fd);
    std::string bytes;
    if (zipFile zf = zipOpen(name, APPEND_STATUS_CREATE)) {
        for (const auto& [entry, content] : entries) {
            zip_fileinfo info{};
            // A fixed time stamp keeps the archive's bytes independent of when it is built.
            info.tmz_date = {0, 0, 12, 1, 5, 2024};
            zipOpenNewFileInZip(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size()));
            zipCloseFileInZip(zf);
        }
        // Closing writes the zip's central directory, so the file can be read back only after
        // this.
        zipClose(zf, nullptr);
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    unlink(name);
    return bytes;
}

void WebUITestServer::addReplyHeader(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> g(lock_);
    replyHeaders_.emplace_back(name, value);
}

void WebUITestServer::setFault(const std::string& path, Fault fault, int status) {
    std::lock_guard<std::mutex> g(lock_);
    // Replaces an earlier fault of the same path and stays in force for later requests until
    // clearFault.
    faults_[path] = {fault, status};
}

void WebUITestServer::clearFault(const std::string& path) {
    std::lock_guard<std::mutex> g(lock_);
    faults_.erase(path);
}

void WebUITestServer::holdSingleDownloads(bool hold) {
    {
        std::lock_guard<std::mutex> g(lock_);
        hold_ = hold;
    }
    released_.notify_all();
}

void WebUITestServer::releaseOneSingleDownload() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Counted, not just signalled: a release made before a download arrives is kept for the
        // next one held.
        ++releases_;
    }
    // Wakes all waiters, but the first to take the lock uses up the release and the rest sleep
    // again.
    released_.notify_all();
}

std::string WebUITestServer::lastManifestPath() const {
    std::lock_guard<std::mutex> g(lock_);
    return manifestPathSeen_;
}

std::string WebUITestServer::lastIfModifiedSince() const {
    std::lock_guard<std::mutex> g(lock_);
    return lastIfModifiedSince_;
}

std::vector<std::string> WebUITestServer::lastZipPaths() const {
    std::lock_guard<std::mutex> g(lock_);
    return lastZipPaths_;
}

std::string WebUITestServer::urlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') out += ' ';
        else if (text[i] == '%' && i + 2 < text.size()) {
            // "a%2Fb+c" becomes "a/b c". A '%' with fewer than two characters after it is copied
            // as it stands.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += text[i];
    }
    return out;
}

namespace {
std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        // Split before decoding, so an encoded '&' or '=' stays part of its name or value. Pieces
        // without '=' are dropped; repeated names are kept in order.
        std::string pair = body.substr(start, end - start);
        std::size_t eq = pair.find('=');
        if (eq != std::string::npos)
            fields.emplace_back(WebUITestServer::urlDecode(pair.substr(0, eq)), WebUITestServer::urlDecode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}
}  // namespace

bool WebUITestServer::applyFault(const std::string& key, HTTPTestServer::Connection& c) {
    std::pair<Fault, int> fault{Fault::None, 0};
    {
        // The fault is copied out so that a stall does not keep the lock from other requests.
        std::lock_guard<std::mutex> g(lock_);
        auto it = faults_.find(key);
        if (it != faults_.end()) fault = it->second;
    }
    switch (fault.first) {
    case Fault::None:
        return false;
    case Fault::Status:
        c.respond(fault.second, "fault", {{"Content-Type", "text/plain"}});
        return true;
    case Fault::Drop:
        c.reset();
        return true;
    case Fault::Stall:
        c.pause(30);
        c.close();
        return true;
    }
    return false;
}

void WebUITestServer::handleRequest(const HTTPTestServer::Request& req, HTTPTestServer::Connection& c) {
    const std::string prefix = "/webui/";
    if (req.path.rfind(prefix, 0) != 0) {
        c.respond(404, "not here");
        return;
    }
    std::string rest = urlDecode(req.path.substr(prefix.size()));
    if (rest.rfind("manifest/", 0) == 0) {
        std::string text, date;
        std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "text/plain"}};
        {
            std::lock_guard<std::mutex> g(lock_);
            headers.insert(headers.end(), replyHeaders_.begin(), replyHeaders_.end());
            // Recorded before the fault is applied, so a request that is made to fail still shows
            // up in the getters.
            manifestPathSeen_ = req.path;
            lastIfModifiedSince_ = req.header("If-Modified-Since");
            text = manifest_;
            date = lastModified_;
        }
        if (applyFault("manifest", c)) return;
        // The dates are compared as text, not as times.
        if (!date.empty() && req.header("If-Modified-Since") == date) {
            c.respond(304, "");
            return;
        }
        if (!date.empty()) headers.emplace_back("Last-Modified", date);
        c.respond(200, text, headers);
        return;
    }
    if (rest == "assets" && req.method == "POST") {
        std::vector<std::string> paths;
        for (const auto& [k, v] : formFields(req.body))
            if (k == "files[][path]") paths.push_back(v);
        std::vector<std::pair<std::string, std::string>> entries;
        std::optional<std::string> archive;
        std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "application/zip"}};
        {
            std::lock_guard<std::mutex> g(lock_);
            headers.insert(headers.end(), replyHeaders_.begin(), replyHeaders_.end());
            lastZipPaths_ = paths;
            if (zipOverride_) archive = zipOverrideArchive_;
            else
                for (const auto& p : paths) {
                    auto it = files_.find(p);
                    // Unknown and omitted paths are skipped without an error, so the archive can
                    // hold fewer files than were requested.
                    if (it != files_.end() && !omitted_.count(p)) entries.emplace_back(p, it->second);
                }
        }
        if (applyFault("assets", c)) return;
        c.respond(200, archive ? *archive : buildZip(entries), headers);
        return;
    }
    ++singles_;
    int now = ++inFlight_;
    // Raises most_ to now unless it is already as high. A failed exchange reloads seen: with now
    // 3, if another thread stores 4 first, seen becomes 4 and the loop ends.
    for (int seen = most_; now > seen && !most_.compare_exchange_weak(seen, now);) {}
    {
        std::unique_lock<std::mutex> g(lock_);
        // The test and the decrement happen under the lock, so one release lets one download
        // through. Without a hold, or when stopping, no release is spent.
        released_.wait(g, [&] {
            if (stopping_ || !hold_) return true;
            if (releases_ > 0) {
                --releases_;
                return true;
            }
            return false;
        });
    }
    // Counted out before answering, so that the next request the answer
    // lets the client start never overlaps this one in the count.
    --inFlight_;
    if (applyFault(rest, c)) return;
    std::string content;
    bool found;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Looked up after the wait, so a file set while the download was held is the one served.
        auto it = files_.find(rest);
        found = it != files_.end();
        if (found) content = it->second;
    }
    if (found) c.respond(200, content, {{"Content-Type", "application/octet-stream"}});
    else c.respond(404, "missing");
}
