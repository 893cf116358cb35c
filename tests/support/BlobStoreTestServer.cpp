/*
 * Runs a small HTTP server that takes form uploads at /bucket and serves the stored bytes under
 * /bucket/. An upload is parsed into parts, checked for a file, a key and a matching signature,
 * then stored and logged through one answer step. The test side reaches the same State through
 * locked accessors: formFor makes a form that passes the check, putObject seeds objects, and
 * failUploadsWith forces an error.
 */
#include "BlobStoreTestServer.h"

#include "SocialTestServer.h"

namespace {
// formFor hands out this pair and the upload handler compares against it, so both must keep using
// the same constants or valid forms get a 403.
constexpr const char* kAccessKeyId = "LOOPBACKACCESSKEY";
constexpr const char* kSecret = "loopback-storage-secret";

std::string blobLower(std::string s) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The value of `name="..."` inside a Content-Disposition line.
std::string quotedAttribute(const std::string& line, const std::string& name) {
    std::string marker = name + "=\"";
    std::size_t at = line.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    std::size_t end = line.find('"', at);
    return end == std::string::npos ? "" : line.substr(at, end - at);
}
}  // namespace

// Shared by the test's thread and the request handlers. The mutex guards the other members, so
// take it for each read or write.
struct BlobStoreTestServer::State {
    std::mutex lock;
    std::vector<Upload> uploads;
    std::map<std::string, std::string> objects;
    int failStatus = 0;
    int downloads = 0;
};

// Walks from delimiter to delimiter and returns true on reaching the closing one. On false, parts
// may already hold the parts read before the malformed spot.
bool BlobStoreTestServer::parseMultipart(const std::string& body, const std::string& boundary,
                                         std::vector<Part>& parts) {
    if (boundary.empty()) return false;
    // The added line break lets the first delimiter match the same pattern as the later ones, so a
    // well-formed body matches at offset 0 and text ahead of it is refused.
    const std::string text = "\r\n" + body;
    const std::string delimiter = "\r\n--" + boundary;
    std::size_t at = text.find(delimiter);
    if (at != 0) return false;
    for (;;) {
        at += delimiter.size();
        if (text.compare(at, 2, "--") == 0) return true;  // the closing delimiter
        if (text.compare(at, 2, "\r\n") != 0) return false;
        at += 2;
        std::size_t headersEnd = text.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos) return false;
        Part part;
        std::size_t line = at;
        while (line < headersEnd) {
            std::size_t eol = text.find("\r\n", line);
            if (eol == std::string::npos || eol > headersEnd) eol = headersEnd;
            std::string header = text.substr(line, eol - line);
            // Header names are lowercased for comparison, while the value keeps its case.
            std::string name = blobLower(header.substr(0, header.find(':')));
            std::string value = header.find(':') == std::string::npos ? "" : header.substr(header.find(':') + 1);
            while (!value.empty() && value[0] == ' ') value.erase(0, 1);
            if (name == "content-disposition") {
                part.name = quotedAttribute(value, "name");
                part.fileName = quotedAttribute(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
            line = eol + 2;
        }
        std::size_t contentStart = headersEnd + 4;
        // The delimiter includes its leading CRLF, so the line break before it stays out of the
        // content: "abc\r\n--b" yields "abc".
        std::size_t next = text.find(delimiter, contentStart);
        if (next == std::string::npos) return false;
        part.content = text.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        // Stays on the delimiter, because the top of the loop skips it and decides whether another
        // part follows.
        at = next;
    }
}

BlobStoreTestServer::BlobStoreTestServer() : state_(std::make_shared<State>()), http_(std::make_unique<HTTPTestServer>()) {
    // The handlers capture this shared pointer rather than the server object, so State lives as
    // long as they do.
    std::shared_ptr<State> state = state_;
    http_->handle("/bucket", [state](const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) {
        Upload upload;
        upload.contentType = r.header("Content-Type");
        upload.body = r.body;
        // Gives the first field of that name, or an empty string when there is none.
        auto field = [&](const std::string& name) {
            for (auto& [n, v] : upload.fields)
                if (n == name) return v;
            return std::string();
        };
        // Each outcome goes through here, so refused uploads are logged too, with whatever had
        // been parsed by then. The object is stored just for 204. The lock is released before
        // responding.
        auto answer = [&](int status, const std::string& why) {
            upload.status = status;
            {
                std::lock_guard<std::mutex> guard(state->lock);
                if (status == 204) state->objects[field("key")] = upload.file;
                state->uploads.push_back(upload);
            }
            c.respond(status, why.empty() ? "" : "<Error><Message>" + why + "</Message></Error>");
        };
        if (r.method != "POST") return answer(405, "method");
        std::size_t b = upload.contentType.find("boundary=");
        // The type is compared without regard to case, but the boundary is cut from the original
        // header because its case counts. The 9 is the length of "boundary=".
        if (blobLower(upload.contentType).rfind("multipart/form-data", 0) != 0 || b == std::string::npos)
            return answer(400, "not a form");
        std::vector<Part> parts;
        if (!parseMultipart(r.body, upload.contentType.substr(b + 9), parts)) return answer(400, "malformed form");
        bool haveFile = false;
        for (Part& p : parts) {
            if (p.name == "file") {
                haveFile = true;
                upload.fileName = p.fileName;
                upload.fileContentType = p.contentType;
                upload.file = p.content;
            } else {
                upload.fields.emplace_back(p.name, p.content);
            }
        }
        int failStatus;
        {
            // Copied out under a short lock: answer takes the same non-recursive mutex and would
            // deadlock if it were still held.
            std::lock_guard<std::mutex> guard(state->lock);
            failStatus = state->failStatus;
        }
        // Tested after parsing, so a forced failure still logs the fields and file, and before the
        // key and signature checks, so it wins over them.
        if (failStatus) return answer(failStatus, "refused");
        if (!haveFile || field("key").empty()) return answer(400, "no file or key");
        if (field("AWSAccessKeyId") != kAccessKeyId ||
            field("signature") != SocialTestServer::hmacSha1Base64(field("policy"), kSecret))
            return answer(403, "signature does not match");
        answer(204, "");
    });
    http_->handleUnknown([state](const HTTPTestServer::Request& r, HTTPTestServer::Connection& c) {
        const std::string prefix = "/bucket/";
        if (r.method != "GET" || r.path.rfind(prefix, 0) != 0) {
            c.respond(404, "");
            return;
        }
        std::string key = SocialTestServer::percentDecode(r.path.substr(prefix.size()), false);
        std::string bytes;
        bool found;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            // Counts GETs under the prefix whether or not the key exists.
            ++state->downloads;
            auto it = state->objects.find(key);
            found = it != state->objects.end();
            if (found) bytes = it->second;
        }
        if (found)
            c.respond(200, bytes, {{"Content-Type", "application/octet-stream"}});
        else
            c.respond(404, "<Error><Code>NoSuchKey</Code></Error>");
    });
}

// Takes the HTTP server down before this object lets go of its State.
BlobStoreTestServer::~BlobStoreTestServer() { http_.reset(); }

BlobStoreTestServer::Form BlobStoreTestServer::formFor(const std::string& key) const {
    Form f;
    f.action = http_->url("/bucket");
    f.key = key;
    f.accessKeyId = kAccessKeyId;
    f.acl = "private";
    f.policy = "eyJleHBpcmF0aW9uIjoiMjAzMC0wMS0wMVQwMDowMDowMFoifQ==";
    // Signs the policy text exactly as it is sent, which is what the upload handler recomputes.
    f.signature = SocialTestServer::hmacSha1Base64(f.policy, kSecret);
    return f;
}

std::string BlobStoreTestServer::objectUrl(const std::string& key) const { return http_->url("/bucket/" + key); }

void BlobStoreTestServer::failUploadsWith(int status) {
    // The status holds for later uploads until it is set again.
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->failStatus = status;
}

void BlobStoreTestServer::putObject(const std::string& key, const std::string& bytes) {
    // Stores directly, replacing an object of the same key, and adds nothing to the upload log.
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->objects[key] = bytes;
}

std::vector<BlobStoreTestServer::Upload> BlobStoreTestServer::uploads() const {
    // Returns a copy made under the lock, so the test can go through it while requests still
    // arrive.
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->uploads;
}

std::map<std::string, std::string> BlobStoreTestServer::objects() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->objects;
}

int BlobStoreTestServer::downloads() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->downloads;
}
