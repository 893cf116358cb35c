/*
 * Holds an endpoint, an HTTP method and a parameter list, and turns them into a signed platform
 * request. Signing sorts the parameters that are not blobs into one string, has
 * OFOAuthSignatureParameter sign it, and puts the signature among the parameters sent. These then
 * travel in the query, in a form body or in a multipart body. URL, HTTP method and parameters have
 * to be final before signing, since the signature covers them.
 */
#include "OFOAuthURLRequest.h"

#include "Foundation/NSData.h"
#include "Foundation/NSMutableData.h"
#include "OFOAuthSignatureParameter.h"
#include "OFSessionInfo.h"
#include "OFSettings.h"
#include "OFURLRequestParameter.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFOAuthURLRequest, NSObject)

namespace {
OFURLRequestParameter* param(const std::string& name, const std::string& value) {
    return OFURLRequestParameter::parameterWithName(name, value);
}
}  // namespace

bool OFOAuthURLRequest::initWithURL(NSURL* url, const NSArray* parameters) {
    url_ = url;
    // Works on a new array, so the information parameters added below do not end up in the
    // caller's.
    parameters_ = parameters ? NSMutableArray::arrayWithArray(parameters) : NSMutableArray::array();
    OFSettings* settings = OFSettings::instance();
    OFSessionInfo* session = OFSessionInfo::sharedInstance();
    parameters_->addObject(param("info_client_application_version", settings->clientBundleVersion()));
    parameters_->addObject(param("info_client_application_bundle_id", settings->clientBundleIdentifier()));
    parameters_->addObject(param("info_client_vuzovedev_version", std::to_string(VuzoVedev::versionNumber())));
    parameters_->addObject(param("info_client_device_locale", settings->clientLocale()));
    // Without a session the parameter is still sent, with an empty value.
    parameters_->addObject(param("session_id", session ? session->sessionId() : ""));
    // The session has no device before the client core runs, so no parental controls.
    parameters_->addObject(param("parental_controls_enabled", "false"));
    method_ = "GET";
    return true;
}

void OFOAuthURLRequest::addParameters(const NSArray* parameters) {
    if (parameters) parameters_->addObjectsFromArray(parameters);
}

NSMutableURLRequest* OFOAuthURLRequest::urlRequestSignedWithSecret(const std::string& secret, const std::string& method,
                                                                  const NSArray* extraParameters) {
    // A working list for this signing alone. The extras, the blob signatures and the signature
    // never enter parameters_, so signing the same description again does not carry an old
    // signature along.
    auto* all = NSMutableArray::arrayWithArray(parameters_);
    if (extraParameters) all->addObjectsFromArray(extraParameters);
    auto* signing = NSMutableArray::array();
    auto* blobSignatures = NSMutableArray::array();
    bool sawBlob = false;
    for (NSObject* o : *all) {
        auto* p = NSCast<OFURLRequestParameter>(o);
        if (!p) continue;
        if (p->isBlob()) {
            // A blob is left out of the signed string, and a companion parameter takes its place.
            // A blob "photo" of 2048 bytes adds "photo_signature", the HMAC-SHA1 of the text
            // "2048" under the same secret.
            blobSignatures->addObject(param(p->name() + "_signature",
                                            OFOAuthSignatureParameter::HMAC_SHA1Signature(
                                                std::to_string(static_cast<int>(p->blob()->length())), secret)));
            sawBlob = true;
        } else {
            signing->addObject(p);
        }
    }
    // Added to both lists, since the companions must be signed as well as sent. They were
    // collected apart because the loop above was still walking the full list.
    signing->addObjectsFromArray(blobSignatures);
    all->addObjectsFromArray(blobSignatures);
    // OAuth signs the parameters in sorted order, so that the server can rebuild the same string
    // whatever order they arrive in. The full list stays unsorted. The casts hold because this
    // list contains only objects that passed the class check or came from param().
    signing->sortUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<OFURLRequestParameter*>(a)->compare(static_cast<OFURLRequestParameter*>(b));
    });
    std::string parameterString = OFURLRequestParameter::parameterStringForParameters(signing);
    // method is the signature method. The HTTP method and the URL are read from this object, so
    // they must be set before this call.
    auto* signature = NSMakeAutoreleased<OFOAuthSignatureParameter>(
        [&](OFOAuthSignatureParameter* s) { return s->initWithText(parameterString, secret, this, method); });
    // Added only after the parameter string is built: the signature cannot cover itself.
    all->addObject(signature);

    std::string base = url_ ? url_->absoluteString() : "";
    auto* request = NSMutableURLRequest::requestWithURL(base, NSURLRequestReloadIgnoringLocalCacheData,
                                                        NSURLRequestDefaultTimeout);
    request->setHTTPMethod(method_);
    std::string query = sawBlob ? "" : OFURLRequestParameter::parameterStringForParameters(all);
    if (method_ == "GET" || method_ == "PUT" || method_ == "DELETE") {
        request->setURL(base + "?" + query);
    } else if (method_ == "POST") {
        NSData* body;
        if (!sawBlob) {
            // A form body is the same text that a GET would carry after the "?".
            body = NSData::dataWithBytes(query.data(), query.size());
            request->setValue("application/x-www-form-urlencoded", "Content-Type");
        } else {
            body = createMultipartFormContent(all);
            request->setValue("multipart/form-data", "Content-Type");
            request->addValue(std::string("boundary=") + kBoundary, "Content-Type");
        }
        request->setHTTPBody(body);
        // Taken from the finished body, so it counts bytes, including the markers and part headers
        // of a multipart body.
        request->setValue(std::to_string(static_cast<int>(body->length())), "Content-Length");
    }
    // Each signing replaces the request kept from the one before.
    urlRequest_ = request;
    return request;
}

// Writes one part per parameter: a start marker, the part's headers, an empty line, the content
// and a line break. The header lines and markers must end in "\r\n", as multipart bodies require.
NSData* OFOAuthURLRequest::createMultipartFormContent(const NSArray* parameters) const {
    auto* body = NSMutableData::data();
    auto append = [&](const std::string& s) { body->appendBytes(s.data(), s.size()); };
    for (NSObject* o : *parameters) {
        auto* p = NSCast<OFURLRequestParameter>(o);
        if (!p) continue;
        append(getBoundaryMarkerStart());
        if (!p->isBlob()) {
            append("Content-Disposition: form-data; name=\"" + p->name() + "\"\r\n");
            // The first "\r\n" is the empty line that closes the part's headers; without it the
            // value would be read as another header.
            append("\r\n" + p->value() + "\r\n");
        } else {
            // The file name is made from the parameter itself: name "photo" with data type "png"
            // gives "photo.png".
            append("Content-Disposition: form-data; name=\"" + p->name() + "\"; filename=\"" + p->name() + "." +
                   p->dataType() + "\"\r\n");
            append("Content-Type: " + p->dataType() + "\r\n");
            append("Content-Transfer-Encoding: binary\r\n\r\n");
            // Appended as raw bytes, because a blob may contain zero bytes or line breaks.
            body->appendData(p->blob());
            append("\r\n");
        }
    }
    // The two dashes after the boundary mark the end of the whole body, so this comes once, after
    // the last part.
    append(getBoundaryMarkerEnd());
    return body;
}
