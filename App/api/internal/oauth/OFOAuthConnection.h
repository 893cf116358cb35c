#pragma once
// A URL connection that signs its request with the credentials before it
// loads (or hands it to the presence channel when that pipes HTTP).
#include "Foundation/Ref.h"
#include "Network/NSURLConnection.h"
#include "OFOAuthCredentialConcreteStore.h"

class OFOAuthURLRequest;
class OFOAuthURLResponse;

class OFOAuthConnection : public NSURLConnection {
    NS_CLASS(OFOAuthConnection, NSURLConnection)

    // Autoreleased; started at once.
    static OFOAuthConnection* connectionWithRequest(OFOAuthURLRequest* request, NSURLConnectionDelegate* delegate,
                                                    OFOAuthCredentialConcreteStore* credentials);
    bool initWithRequest(OFOAuthURLRequest* request, NSURLConnectionDelegate* delegate,
                         OFOAuthCredentialConcreteStore* credentials);
    // The signed platform request only.
    static NSMutableURLRequest* configuredRequest(OFOAuthURLRequest* request, OFOAuthCredentialConcreteStore* credentials);
    // Adds the credentials' OAuth parameters to the request description (they
    // stay in it), signs and loads on the calling thread. The body or nullptr.
    static NSData* sendSynchronousRequest(OFOAuthURLRequest* request, OFOAuthCredentialConcreteStore* credentials,
                                          OFOAuthURLResponse** response, NSError** error);

    OFOAuthCredentialConcreteStore* credentials() const { return credentials_; }

private:
    Ref<OFOAuthCredentialConcreteStore> credentials_;
};
