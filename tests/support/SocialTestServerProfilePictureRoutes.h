#pragma once
// The profile picture's sources (SocialTestServerProfilePictureRoutes.cpp):
// the caller's credentials with their pictures and update stamps, the
// refresh request, and the choice of a source or an uploaded picture.
//
//   GET  /profile_picture                   the credentials, in the order set
//   POST /profile_picture/refresh           counted; moves the stamps when the test says so
//   POST /profile_picture/select/TYPE       the source chosen; for "http_basic" the
//                                           "uploaded_profile_picture" sent (a JPEG, or
//                                           empty for the default icon) is kept
// What the client uploaded and chose is also in the server's log.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class ProfilePictureRoutes {
public:
    struct Credential {
        std::string type;  // "fbconnect", "twitter", "http_basic"
        bool linked = true;
        std::string pictureUrl;
        std::string updatedAt;
    };
    void setCredentials(const std::vector<Credential>& credentials);
    std::vector<Credential> credentials() const;
    // When set, every refresh request gives each credential a new stamp, as
    // a server that fetched the pictures again would.
    void setRefreshMovesStamps(bool moves);
    // When set, choosing a source or uploading answers 500.
    void setFailSelections(bool fail);
    // Choosing a source or uploading is refused with this answer from now on.
    void failSelectionsWith(SocialTestServer::Reply refusal);
    int refreshes() const;
    // The types chosen, in order ("http_basic" for uploads and the default icon).
    std::vector<std::string> selections() const;
    // The bytes of each upload, in order; empty for the default icon.
    std::vector<std::string> uploads() const;

private:
    friend std::shared_ptr<ProfilePictureRoutes> installProfilePictureRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::vector<Credential> credentials_;
    bool movesStamps_ = false;
    bool failSelections_ = false;
    SocialTestServer::Reply refusal_{500, ""};
    int refreshes_ = 0;
    std::vector<std::string> selections_;
    std::vector<std::string> uploads_;
};

std::shared_ptr<ProfilePictureRoutes> installProfilePictureRoutes(SocialTestServer& server);
