/*
 * Signs a request description with the key, signature method and OAuth parameters taken from a
 * credential store, then loads it, either asynchronously with a delegate or by blocking the
 * calling thread. The asynchronous way runs from connectionWithRequest through initWithRequest to
 * configuredRequest, which passes the OAuth parameters as extras, so the description's own list is
 * left as it was. The blocking way adds them to the description first. Either way the parameters
 * are made anew for the signing, so timestamp and nonce belong to that one request.
 */
#include "OFOAuthConnection.h"

#include "Network/NSHTTPURLResponse.h"
#include "OFOAuthCredentialConcreteStore.h"
#include "OFOAuthURLRequest.h"
#include "OFOAuthURLResponse.h"
#include "OFPresenceService.h"

NS_IMPLEMENT_CLASS(OFOAuthConnection, NSURLConnection)

NSMutableURLRequest* OFOAuthConnection::configuredRequest(OFOAuthURLRequest* request,
                                                          OFOAuthCredentialConcreteStore* credentials) {
    return request->urlRequestSignedWithSecret(credentials->signingKey(), credentials->signatureMethod(),
                                               credentials->oauthParameters());
}

OFOAuthConnection* OFOAuthConnection::connectionWithRequest(OFOAuthURLRequest* request,
                                                            NSURLConnectionDelegate* delegate,
                                                            OFOAuthCredentialConcreteStore* credentials) {
    return NSMakeAutoreleased<OFOAuthConnection>(
        [&](OFOAuthConnection* c) { return c->initWithRequest(request, delegate, credentials); });
}

bool OFOAuthConnection::initWithRequest(OFOAuthURLRequest* request, NSURLConnectionDelegate* delegate,
                                        OFOAuthCredentialConcreteStore* credentials) {
    // Checked first because configuredRequest dereferences both pointers.
    if (!request || !credentials) return false;
    NSMutableURLRequest* signedRequest = configuredRequest(request, credentials);
    credentials_ = credentials;
    // With the presence pipe up the request goes over it instead of starting here.
    bool piped = OFPresenceService::isHttpPipeEnabled();
    if (!NSURLConnection::initWithRequest(signedRequest, delegate, !piped)) return false;
    if (piped)
        if (OFPresenceService* presence = OFPresenceService::sharedInstance())
            presence->wrapUrlConnection(this, signedRequest, delegate);
    return true;
}

NSData* OFOAuthConnection::sendSynchronousRequest(OFOAuthURLRequest* request, OFOAuthCredentialConcreteStore* credentials,
                                                  OFOAuthURLResponse** response, NSError** error) {
    // Has to come before the signing: the signature covers the description's own list, and the
    // call below passes no extras.
    request->addParameters(credentials->oauthParameters());
    NSMutableURLRequest* signedRequest =
        request->urlRequestSignedWithSecret(credentials->signingKey(), credentials->signatureMethod());
    NSHTTPURLResponse* reply = nullptr;
    NSData* body = NSURLConnection::sendSynchronousRequest(signedRequest, &reply, error);
    // The caller may pass nullptr for response. Otherwise it gets a wrapper even when the load
    // failed, and the reply inside is then nullptr if none was filled in.
    if (response) {
        *response = NSMakeAutoreleased<OFOAuthURLResponse>([](OFOAuthURLResponse*) { return true; });
        (*response)->setUrlResponse(reply);
    }
    return body;
}
