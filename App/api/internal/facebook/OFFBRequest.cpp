/*
 * Carries one request to the social network's REST service, or a plain GET, and hands its delegate
 * the parsed XML or an error. call and post store the address and parameters and pass the request
 * to the session; connect builds the HTTP request, and the connection's callbacks collect the
 * reply in responseText_ until finish clears it. An empty method_ marks a request made by post and
 * makes connect use GET. A delegate may drop the request during a callback, so methods that still
 * need it hold a reference to themselves.
 */
#include "OFFBRequest.h"

#include <openssl/evp.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLRequest.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFFBSession.h"
#include "OFFBXMLHandler.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFFBRequest, NSObject)

const char* const kOFFBStringBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";

namespace {
const char* const kUserAgent = "FacebookConnect";
constexpr double kTimeoutInterval = 180.0;

void append(NSMutableData* body, const std::string& text) { body->appendBytes(text.data(), text.size()); }

// A null value is sent as empty text.
std::string textOf(const NSObject* value) { return value ? value->description() : std::string(); }
}  // namespace

OFFBRequest* OFFBRequest::request() { return requestWithSession(OFFBSession::session(), nullptr); }

OFFBRequest* OFFBRequest::requestWithDelegate(OFFBRequestDelegate* delegate) {
    return requestWithSession(OFFBSession::session(), delegate);
}

OFFBRequest* OFFBRequest::requestWithSession(OFFBSession* session) { return requestWithSession(session, nullptr); }

OFFBRequest* OFFBRequest::requestWithSession(OFFBSession* session, OFFBRequestDelegate* delegate) {
    auto* r = NSMakeAutoreleased<OFFBRequest>([&](OFFBRequest* o) { return o->initWithSession(session); });
    if (r) r->delegate_ = delegate;
    return r;
}

bool OFFBRequest::initWithSession(OFFBSession* session) {
    session_ = session;
    return true;
}

OFFBRequest::~OFFBRequest() {
    // The connection reports to this object, so it must be stopped before the object goes away.
    if (connection_) connection_->cancel();
}

std::string OFFBRequest::urlForMethod(const std::string& method) {
    return method == "facebook.video.upload" ? OFFBSession::videoUploadURL() : OFFBSession::apiURL();
}

// These two calls go out without a session key or call id and are signed with the API secret even
// if a session secret exists.
bool OFFBRequest::isSpecialMethod() const {
    return method_ == "facebook.auth.getSession" || method_ == "facebook.auth.createToken";
}

std::string OFFBRequest::generateCallId() {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", NSClock::now());
    return buffer;
}

std::string OFFBRequest::md5HexDigest(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        // The high half of the byte comes first, so 0x3a is written as "3a".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Joins the sorted name=value pairs without separators, appends a secret and hashes the result.
// With method=m, v=1.0 and the secret S, the hashed text is "method=mv=1.0S".
std::string OFFBRequest::generateSig() const {
    std::vector<std::string> names;
    if (params_)
        for (auto [name, value] : *params_) names.push_back(name);
    // Sorting ignores letter case; names that differ only in case keep the dictionary's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    std::string text;
    // Values that are not strings are left out of the signature, though the request still carries
    // them.
    for (const std::string& name : names)
        if (auto* value = NSCast<NSString>(params_->objectForKey(name))) text += name + "=" + value->string();
    if (session_) {
        // This choice must agree with the "ss" parameter set in call, which marks a signature made
        // with the session secret.
        if (isSpecialMethod()) {
            text += session_->apiSecret();
        } else if (!session_->sessionSecret().empty()) {
            text += session_->sessionSecret();
        } else {
            text += session_->apiSecret();
        }
    }
    return md5HexDigest(text);
}

void OFFBRequest::call(const std::string& method, NSDictionary* params, NSObject* dataParam) {
    url_ = urlForMethod(method);
    method_ = method;
    // Works on a copy, so the caller's dictionary does not gain the entries added below. Those
    // entries replace the caller's values of the same name.
    params_ = params ? NSMutableDictionary::dictionaryWithDictionary(params) : NSMutableDictionary::dictionary();
    dataParam_ = dataParam;
    auto put = [&](const std::string& key, const std::string& value) {
        params_->setObject(NSString::stringWithString(value), key);
    };
    put("method", method);
    put("api_key", session_ ? session_->apiKey() : "");
    put("v", "1.0");
    put("format", "XML");
    if (!isSpecialMethod()) {
        put("session_key", session_ ? session_->sessionKey() : "");
        put("call_id", generateCallId());
        if (session_ && !session_->sessionSecret().empty()) put("ss", "1");
    }
    // Must come last: the signature covers what params_ holds at this moment, and a parameter
    // added later would be sent unsigned.
    put("sig", generateSig());
    if (session_) session_->send(this);
}

void OFFBRequest::post(const std::string& url, NSDictionary* params) {
    url_ = url;
    // Clearing the method makes connect send a GET with the parameters in the address; nothing is
    // signed.
    method_.clear();
    params_ = params ? NSMutableDictionary::dictionaryWithDictionary(params) : NSMutableDictionary::dictionary();
    dataParam_ = nullptr;
    if (session_) session_->send(this);
}

std::string OFFBRequest::generateGetURL() const {
    // Names and values are escaped: a token or address in a value must not
    // end the pair or start another.
    std::string out = url_;
    NSURL* parsed = NSURL::URLWithString(url_);
    // An address that already has a query is extended: "u?a=1" with b=2 becomes "u?a=1&b=2". If
    // the address does not parse, a plain search for the question mark decides.
    bool hasQuery = parsed ? !parsed->query().empty() : url_.find('?') != std::string::npos;
    out += hasQuery ? "&" : "?";
    bool first = true;
    if (params_)
        for (auto [name, value] : *params_) {
            if (!first) out += "&";
            first = false;
            out += OFURIPercentEscape(name) + "=" + OFURIPercentEscape(textOf(value));
        }
    return out;
}

NSData* OFFBRequest::generatePostBody() const {
    NSMutableData* body = NSMutableData::data();
    // The line break before the dashes belongs to the delimiter, not to the preceding part's data.
    std::string separator = std::string("\r\n--") + kOFFBStringBoundary + "\r\n";
    append(body, std::string("--") + kOFFBStringBoundary + "\r\n");
    if (params_)
        for (auto [name, value] : *params_) {
            append(body, "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n");
            append(body, textOf(value));
            append(body, separator);
        }
    // The data part is outside the signature, which reads params_ alone. An image is converted to
    // PNG, while NSData goes out byte for byte.
    if (dataParam_) {
        if (auto* image = NSCast<UIImage>(dataParam_)) {
            append(body, "Content-Disposition: form-data; filename=\"photo\"\r\n");
            append(body, "Content-Type: image/png\r\n\r\n");
            if (NSData* png = UIImagePNGRepresentation(image)) body->appendData(png);
        } else if (auto* data = NSCast<NSData>(dataParam_)) {
            append(body, "Content-Disposition: form-data; filename=\"data\"\r\n");
            append(body, "Content-Type: content/unknown\r\n\r\n");
            body->appendData(data);
        } else {
            NSAssert(false, "dataParam must be a UIImage or NSData");
        }
        append(body, separator);
    }
    return body;
}

void OFFBRequest::connect() {
    // The delegate may release this request inside requestLoading, and the rest of the method
    // still uses it.
    Ref<OFFBRequest> keep(this);
    if (delegate_) delegate_->requestLoading(this);
    std::string address = method_.empty() ? generateGetURL() : url_;
    NSMutableURLRequest* request =
        NSMutableURLRequest::requestWithURL(address, NSURLRequestReloadIgnoringLocalCacheData, kTimeoutInterval);
    request->setValue(kUserAgent, "User-Agent");
    if (!method_.empty()) {
        request->setHTTPMethod("POST");
        request->setValue(std::string("multipart/form-data; boundary=") + kOFFBStringBoundary, "Content-Type");
        request->setHTTPBody(generatePostBody());
    }
    timestamp_ = NSDate::date();
    // Connecting again drops the earlier connection, so its data cannot mix with the new reply.
    if (connection_) connection_->cancel();
    connection_ = NSURLConnection::connectionWithRequest(request, this);
}

void OFFBRequest::cancel() {
    // Once a request has finished there is no connection, so cancelling does nothing and the
    // delegate hears nothing.
    if (!connection_) return;
    connection_->cancel();
    // Cleared before the delegate is told, so a cancel from inside its callback returns at once.
    connection_ = nullptr;
    responseText_ = nullptr;
    Ref<OFFBRequest> keep(this);
    if (delegate_) delegate_->requestWasCancelled(this);
}

std::string OFFBRequest::description() const {
    return "<FBRequest " + (method_.empty() ? url_ : method_) + ">";
}

// Runs before the outcome is delivered, so a delegate that connects again from its callback does
// not have the new connection and buffer wiped afterwards.
void OFFBRequest::finish() {
    responseText_ = nullptr;
    connection_ = nullptr;
}

void OFFBRequest::connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) {
    // A further response on the same connection starts an empty buffer and discards what came
    // before.
    responseText_ = NSMutableData::data();
    if (delegate_) delegate_->requestDidReceiveResponse(this, response);
}

void OFFBRequest::connectionDidReceiveData(NSURLConnection* connection, NSData* data) {
    if (!data) return;
    if (!responseText_) responseText_ = NSMutableData::data();
    // Checked before appending, so the buffer cannot grow past the limit; a reply of exactly the
    // limit is still accepted.
    if (responseText_->length() + data->length() > kOFFBRequestMaxReplyLength) {
        // Stop reading a reply no REST call makes; the caller hears a failure.
        Ref<OFFBRequest> keep(this);
        connection->cancel();
        finish();
        failWithError(NSError::errorWithDomain(
            NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum,
            NSDictionary::dictionaryWithObject(NSString::stringWithString("the reply is too long"),
                                               NSLocalizedDescriptionKey)));
        return;
    }
    responseText_->appendData(data);
}

void OFFBRequest::connectionDidFinishLoading(NSURLConnection*) {
    Ref<OFFBRequest> keep(this);
    // Holds the bytes before finish lets go of them. A reply without data is parsed as empty data.
    Ref<NSMutableData> data = responseText_ ? responseText_.get() : NSMutableData::data();
    finish();
    handleResponseData(data);
}

void OFFBRequest::connectionDidFailWithError(NSURLConnection*, NSError* error) {
    Ref<OFFBRequest> keep(this);
    finish();
    failWithError(error);
}

void OFFBRequest::handleResponseData(const NSData* data) {
    NSError* error = nullptr;
    // The error alone decides the outcome: a nullptr result without an error is still delivered as
    // loaded.
    NSObject* result = parseXMLResponse(data, &error);
    if (error)
        failWithError(error);
    else if (delegate_)
        delegate_->requestDidLoad(this, result);
}

void OFFBRequest::failWithError(NSError* error) {
    if (delegate_) delegate_->requestDidFailWithError(this, error);
}

// The error pointer is written without a check, so it must not be null.
NSObject* OFFBRequest::parseXMLResponse(const NSData* data, NSError** error) {
    *error = nullptr;
    auto* handler = NSCreate<OFFBXMLHandler>();
    if (!handler->parseData(data)) {
        *error = handler->parseError();
        return nullptr;
    }
    // A failed call can still arrive as well-formed XML, so a successful parse is not enough; the
    // root element's name tells the two apart.
    if (handler->rootName() == "error_response") {
        auto* reply = NSCast<NSDictionary>(handler->rootObject());
        NSMutableDictionary* info = NSMutableDictionary::dictionary();
        long code = 0;
        if (reply) {
            std::string codeText = reply->stringForKey("error_code");
            // A missing or non-numeric code becomes 0, and the result is still an error.
            code = std::strtol(codeText.c_str(), nullptr, 10);
            info->setObject(NSString::stringWithString(reply->stringForKey("error_msg")), NSLocalizedDescriptionKey);
            if (NSObject* args = reply->objectForKey("request_args")) info->setObject(args, "request_args");
        }
        // The API host serves as the error domain, which separates the service's own codes from
        // connection errors.
        NSURL* api = NSURL::URLWithString(OFFBSession::apiURL());
        *error = NSError::errorWithDomain(api ? api->host() : "api.facebook.com", code, info);
        return nullptr;
    }
    return handler->rootObject();
}
