/*
 * Turns one server answer into a script call evaluated in the page that asked for it.
 * handlerWithWebView takes an extra reference on the handler and onResponseText gives it back
 * after the first answer, so the two must stay paired.
 */
#include "OFXPGenericRequestHandler.h"

#include "Foundation/NSStringFormat.h"
#include "OFJavaScriptLiteral.h"
#include "OFWebUIController.h"

NS_IMPLEMENT_CLASS(OFXPGenericRequestHandler, NSObject)

OFXPGenericRequestHandler* OFXPGenericRequestHandler::handlerWithWebView(OFWebUIController* webView,
                                                                         const std::string& requestId) {
    auto* handler = NSCreate<OFXPGenericRequestHandler>();
    handler->mWebView = webView;
    handler->mRequestId = requestId;
    // The request does not keep its responders: the handler keeps itself.
    handler->retain();
    return handler;
}

std::string OFXPGenericRequestHandler::completionScript(const std::string& requestId, const std::string& text,
                                                        int responseCode) {
    std::string body = OFWebUIController::jsonObjectText(text);
    if (body.empty()) body = "{}";
    // The status goes over as a string: id r1, code 404 and a text that is no JSON object give
    // OF.api.completeRequest("r1", "404", {}).
    return NSFormat("OF.api.completeRequest(%@, \"%d\", %@)", OFJavaScriptLiteral::quoted(requestId, '"'), responseCode,
                    body);
}

void OFXPGenericRequestHandler::onResponseText(const std::string& text, int responseCode) {
    // A second answer would complete the request twice and release the handler once too often.
    if (answered_) return;
    answered_ = true;
    if (mWebView) mWebView->executeJavascript(completionScript(mRequestId, text, responseCode));
    // Balances the retain in handlerWithWebView; the release is deferred, so the object outlives
    // this call.
    autorelease();
}
