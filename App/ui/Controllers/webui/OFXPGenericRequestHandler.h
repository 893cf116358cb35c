#pragma once
// Carries a server answer of the web UI's "apiRequest" back to its page as
// OF.api.completeRequest("ID", "STATUS", BODY). The body reaches the page
// only as a JSON object re-encoded by the JSON coder; anything else is {}.
// It keeps itself (and so the controller) alive until the answer comes.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFXPResponder.h"

class OFWebUIController;

class OFXPGenericRequestHandler : public NSObject, public OFXPResponder {
    NS_CLASS(OFXPGenericRequestHandler, NSObject)

    // Autoreleased; it holds itself until its one answer.
    static OFXPGenericRequestHandler* handlerWithWebView(OFWebUIController* webView, const std::string& requestId);
    void onResponseText(const std::string& text, int responseCode) override;

    OFWebUIController* webView() const { return mWebView; }
    const std::string& requestId() const { return mRequestId; }
    // The script that hands the answer to the page.
    static std::string completionScript(const std::string& requestId, const std::string& text, int responseCode);

private:
    Ref<OFWebUIController> mWebView;
    std::string mRequestId;
    bool answered_ = false;
};
