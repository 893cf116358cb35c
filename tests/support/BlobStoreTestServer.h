#pragma once
// A loopback stand-in for the storage service that score and challenge blobs
// are posted to with a pre-signed form: POST /bucket takes a multipart form
// (key, AWSAccessKeyId, acl, policy, signature, then the file), checks the
// signature of the policy and keeps the file under the key (204); GET
// /bucket/<key> gives it back (404 when missing). Everything it was sent is
// kept for the test to look at.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HTTPTestServer.h"

class BlobStoreTestServer {
public:
    struct Form {
        std::string action, key, accessKeyId, acl, policy, signature;
    };
    struct Upload {
        std::string contentType;                    // the request's header
        std::string body;                           // the whole body as sent
        std::vector<std::pair<std::string, std::string>> fields;  // form fields in order (the file not among them)
        std::string fileName, fileContentType, file;
        int status = 0;                             // what was answered
    };

    BlobStoreTestServer();
    ~BlobStoreTestServer();

    // A valid form for the key, signed as the server would hand it out.
    Form formFor(const std::string& key) const;
    std::string objectUrl(const std::string& key) const;

    // Answers every upload with this status instead (0: back to normal).
    void failUploadsWith(int status);
    void putObject(const std::string& key, const std::string& bytes);

    std::vector<Upload> uploads() const;
    std::map<std::string, std::string> objects() const;
    int downloads() const;

    // The parts of a multipart body ("" boundary: none found); false when malformed.
    struct Part {
        std::string name, fileName, contentType, content;
    };
    static bool parseMultipart(const std::string& body, const std::string& boundary, std::vector<Part>& parts);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<HTTPTestServer> http_;
};
