#pragma once
// A server's request for credentials (an HTTP 401 with a challenge). The
// delegate answers through the challenge: cancel it (the load fails with
// NSURLErrorUserCancelledAuthentication) or continue without a credential
// (the 401 response is delivered as any other).
#include <string>

#include "Foundation/NSObject.h"

class NSURLAuthenticationChallenge : public NSObject {
    NS_CLASS(NSURLAuthenticationChallenge, NSObject)

    enum class Answer { None, Cancel, ContinueWithoutCredential };

    bool initWithChallenge(const std::string& wwwAuthenticate, long previousFailureCount);

    // The scheme of the WWW-Authenticate value ("Basic", "Digest", ...).
    const std::string& authenticationMethod() const { return method_; }
    const std::string& realm() const { return realm_; }
    long previousFailureCount() const { return failures_; }

    void cancelAuthenticationChallenge() { answer_ = Answer::Cancel; }
    void continueWithoutCredentialForAuthenticationChallenge() { answer_ = Answer::ContinueWithoutCredential; }
    Answer answer() const { return answer_; }

private:
    std::string method_, realm_;
    long failures_ = 0;
    Answer answer_ = Answer::None;
};
