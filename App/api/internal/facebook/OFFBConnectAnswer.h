#pragma once
// What the Connect dialogs read from the social network's pages: the
// "fbconnect:" addresses a page navigates to (cancel, or success with an auth
// token in the query) and the session a token exchange answers. Pages come
// from outside, so an "fbconnect:" answer counts only from a document of the
// configured login host, asked by its main frame and not through a redirect;
// any other page could otherwise hand the client a token of its choosing.
#include <cstdint>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/Ref.h"

class NSObject;

class OFFBConnectAnswer {
public:
    enum class Kind { NotAnAnswer, Refused, Cancel, Success };

    // A navigation to `url` made by the document at `documentURL`. An answer
    // counts only from the main document itself: not from a frame inside it
    // (`fromMainDocument` false) nor after a redirect, which another host
    // may have made.
    static Kind classify(const std::string& url, const std::string& documentURL, bool fromMainDocument = true);
    // Whether the document belongs to the login host (scheme, host and port
    // of the "facebook-login-url" setting).
    static bool isTrustedDocument(const std::string& documentURL);
    // The query text after "auth_token=" up to the next "&" or the end; false
    // when the query has no "auth_token=" (or an empty token).
    static bool authToken(const std::string& successURL, std::string* token);

    struct Session {
        uint64_t uid = 0;
        std::string key, secret;
        Ref<NSDate> expires;  // nullptr: the session does not expire
    };
    // The reply of "facebook.auth.getSession" or the session proxy: false
    // when it is not a dictionary with a user id and a session key.
    static bool sessionFromReply(NSObject* reply, Session* out);
};
