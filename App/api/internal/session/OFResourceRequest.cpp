/*
 * Builds GET, form POST and DELETE requests and hands each reply to a target by selector. The
 * factories create the HTTP request and set its verb; the caller then names a target and calls
 * execute, which makes the request its own responder.
 */
#include "OFResourceRequest.h"

#include "ExtendedFormRequest.h"
#include "ExtendedGetRequest.h"
#include "FormBuilder.h"
#include "Foundation/NSDictionary.h"

NS_IMPLEMENT_CLASS(OFResourceRequest, OFXPRequest)

template <class Make>
OFResourceRequest* OFResourceRequest::make(Make&& fill) {
    OFResourceRequest* r = NSCreate<OFResourceRequest>();
    fill(r);
    return r;
}

OFResourceRequest* OFResourceRequest::getRequestWithPath(const std::string& path) {
    return make([&](OFResourceRequest* r) {
        r->genRequestWithPath(path, ExtendedGetRequest::staticClass());
        if (r->httpRequest()) r->httpRequest()->setRequestMethod("GET");
    });
}

OFResourceRequest* OFResourceRequest::postRequestWithPath(const std::string& path, NSDictionary* body) {
    return make([&](OFResourceRequest* r) {
        r->genRequestWithPath(path, ExtendedFormRequest::staticClass());
        auto* form = static_cast<OFFormDataRequest*>(r->httpRequest());
        if (!form) return;
        form->setRequestMethod("POST");
        FormBuilder builder(form);
        OFXPArgBuilder::flatten(body, "", builder);
    });
}

OFResourceRequest* OFResourceRequest::deleteRequestWithPath(const std::string& path) {
    return make([&](OFResourceRequest* r) {
        r->genRequestWithPath(path, ExtendedGetRequest::staticClass());
        if (r->httpRequest()) r->httpRequest()->setRequestMethod("DELETE");
    });
}

OFResourceRequest* OFResourceRequest::deleteRequestWithPath(const std::string& path, NSDictionary* query) {
    return deleteRequestWithPath(embedQueryInPath(path, query));
}

OFResourceRequest* OFResourceRequest::onRespondTarget(NSObject* target, SEL selector) {
    target_ = target;
    selector_ = selector;
    return this;
}

void OFResourceRequest::execute() {
    // Set before the base class runs, since a request refused without a connection is answered
    // inside that call.
    onRespondJSON(this);
    OFXPRequest::execute();
}

void OFResourceRequest::onResponseJSON(NSObject* json, int responseCode) {
    // The selector may drop the last reference to this request, as a session does when it strikes
    // an answered one off its list.
    Ref<OFResourceRequest> keep(this);
    if (auto* d = NSCast<NSDictionary>(json); d && d->count() == 1) json = (*d->begin()).second;
    mResponseJSON = nullptr;
    // Result and status are stored before the selector runs, because the target gets only the
    // request and reads both from it.
    resources_ = json;
    httpResponseCode_ = responseCode;
    if (target_ && selector_ && target_->respondsToSelector(selector_)) target_->performSelector(selector_, this);
}
