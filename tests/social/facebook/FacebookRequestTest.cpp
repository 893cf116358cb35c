// Signed REST calls and their XML replies against the loopback peer, which
// checks every signature by its own reading of the rules; the reply mapping
// on documents of each shape; proxy GETs with escaped parameters.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "FacebookTestSupport.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSXMLParser.h"
#include "OFFBXMLHandler.h"

namespace {

NSString* fbRequestStr(const std::string& s) { return NSString::stringWithString(s); }

// Lower-case hex, two digits for each digest byte, so the 16 bytes of an MD5 become 32 characters.
// It is computed here with OpenSSL so that the client's signature is compared with an independent
// result.
std::string md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    // Room for two hex digits and the terminating zero that snprintf writes.
    char pair[3];
    for (unsigned i = 0; i < length; ++i) {
        snprintf(pair, sizeof pair, "%02x", digest[i]);
        out += pair;
    }
    return out;
}

// The length comes from size(), so zero bytes inside the text are kept.
NSData* fbRequestBytes(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }

// The peer in "home" answers the requests and "rec" is the delegate that notes how each one went.
// Tests with several cases assign a fresh recorder before each run(), because an ending left from
// the previous case would satisfy the wait at once.
class FacebookRequest : public ::testing::Test {
protected:
    // Sends the call and waits for its outcome.
    Ref<OFFBRequest> run(OFFBSession* session, const std::function<void(OFFBRequest*)>& start) {
        Ref<OFFBRequest> r = OFFBRequest::requestWithSession(session, &rec);
        start(r.get());
        // EXPECT is used because ASSERT can't return from a function with a result. After a
        // timeout the failure is recorded and the caller still gets the request.
        EXPECT_TRUE(fbtest::spinUntil([&] { return rec.ended(); }));
        return r;
    }

    fbtest::Home home;
    fbtest::RequestRecorder rec;
};

// The session's secret signs a call when there is one, else the application's. The two auth
// methods take the application's secret even if the session has its own, and go out without
// session parameters.
TEST_F(FacebookRequest, CallsAreSignedWithTheSecretTheirKindTakes) {
    struct Case {
        const char* name;
        const char* method;
        bool proxySession;     // no application secret
        const char* sessionSecret;
        // The secret expected at the end of the text that is hashed.
        const char* secretSigned;
        // Whether "session_key" and "call_id" are expected on the wire.
        bool sessionParams;
    };
    const Case cases[] = {
        {"session secret", "facebook.users.getInfo", false, "sess-secret", "sess-secret", true},
        {"application secret without a session secret", "facebook.users.getInfo", false, "", "app-secret", true},
        {"token exchange", "facebook.auth.getSession", false, "sess-secret", "app-secret", false},
        {"token creation", "facebook.auth.createToken", false, "", "app-secret", false},
        {"no secrets at all", "facebook.users.getInfo", true, "", "", true},
    };
    // "c" is passed as a number, and the client signs string parameters only. On the wire it looks
    // like any other text, so the peer has to be told to leave it out of its own calculation.
    home.peer.leaveUnsigned("c");
    home.peer.addSession("sess-key", "sess-secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer checks with its own copy of the secret, so it has to be empty too when the
        // session has none.
        home.peer.appSecret = c.proxySession ? "" : "app-secret";
        home.peer.reply(c.method, "<r><ok>1</ok></r>");
        Ref<OFFBSession> s = c.proxySession ? OFFBSession::sessionForApplicationWithProxy("app-key", "http://p/", nullptr)
                                            : OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
        s->begin(5, "sess-key", c.sessionSecret, nullptr);
        rec = fbtest::RequestRecorder();
        // The peer keeps its calls across cases, so one new call is measured against the count so
        // far.
        size_t before = home.peer.calls().size();
        Ref<OFFBRequest> r = run(s.get(), [&](OFFBRequest* req) {
            req->call(c.method,
                      NSDictionary::dictionaryWithEntries(
                          {{"b", fbRequestStr("2")}, {"A", fbRequestStr("1")}, {"c", NSNumber::numberWithInt(3)}}));
        });
        auto calls = home.peer.calls();
        ASSERT_EQ(calls.size(), before + 1);
        const auto& call = calls.back();
        EXPECT_TRUE(call.signatureValid);
        EXPECT_EQ(rec.events.back(), "loaded ");
        EXPECT_EQ(call.httpMethod, "POST");
        EXPECT_EQ(call.userAgent, "FacebookConnect");
        EXPECT_EQ(call.contentType, "multipart/form-data; boundary=3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f");
        EXPECT_EQ(call.param("c"), "3");
        EXPECT_EQ(call.param("method"), c.method);
        EXPECT_EQ(call.param("api_key"), "app-key");
        EXPECT_EQ(call.param("v"), "1.0");
        EXPECT_EQ(call.param("format"), "XML");
        EXPECT_EQ(call.has("session_key"), c.sessionParams);
        EXPECT_EQ(call.has("call_id"), c.sessionParams);
        // "ss" goes along when session parameters are sent and the session has a secret of its
        // own: the first row has it, while the second, with an empty session secret, doesn't.
        EXPECT_EQ(call.has("ss"), c.sessionParams && *c.sessionSecret);
        // The signed text is the string parameters sorted without case, then the secret.
        r->params()->removeAllObjects();
        // With just these three parameters the signed text is short enough to write by hand. The
        // number "c" drops out and nothing separates the pairs, so the first row hashes
        // "A=1b=2sess-secret".
        r->params()->setObject(fbRequestStr("2"), "b");
        r->params()->setObject(fbRequestStr("1"), "A");
        r->params()->setObject(NSNumber::numberWithInt(3), "c");
        EXPECT_EQ(r->generateSig(), md5(std::string("A=1b=2") + c.secretSigned));
    }
}

// Compares whole value trees, so a missing or additional key at any depth fails as well as a wrong
// text.
TEST_F(FacebookRequest, ReplyDocumentsMapToValues) {
    auto dict = [](std::initializer_list<std::pair<std::string, NSObject*>> e) {
        return NSMutableDictionary::dictionaryWithEntries(e);
    };
    NSNull* null = NSNull::null();
    struct Case {
        const char* xml;
        const char* rootName;
        NSObject* value;
    };
    // An element marked list="true" becomes an array. A child holding text is wrapped under its
    // tag, as {"i": "1"}, while a child with children of its own gives its dictionary directly.
    // Without the mark, children become keys and a repeated tag keeps the last value, here "2".
    // Empty or blank elements become NSNull.
    const Case cases[] = {
        {"<r><a>1</a><b/></r>", "r", dict({{"a", fbRequestStr("1")}, {"b", null}})},
        {"<r list=\"true\"><i>1</i><i>2</i></r>", "r",
         NSArray::arrayWithObjects({dict({{"i", fbRequestStr("1")}}), dict({{"i", fbRequestStr("2")}})})},
        {"<r> \n\t </r>", "r", null},
        {"<?xml version=\"1.0\"?>\n<r>\n  <a>1</a>\n  <a>2</a>\n</r>", "r", dict({{"a", fbRequestStr("2")}})},
        {"<users list=\"true\"><user><uid>5</uid><name>A &amp; B</name></user><user/></users>", "users",
         NSArray::arrayWithObjects({dict({{"uid", fbRequestStr("5")}, {"name", fbRequestStr("A & B")}}), null})},
        {"<r><a><![CDATA[<x>]]></a></r>", "r", dict({{"a", fbRequestStr("<x>")}})},
        // Text ahead of a child gives way to the child.
        {"<r>text<a>1</a></r>", "r", dict({{"a", fbRequestStr("1")}})},
        {"<s>plain</s>", "s", fbRequestStr("plain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* handler = NSCreate<OFFBXMLHandler>();
        ASSERT_TRUE(handler->parseData(fbRequestBytes(c.xml)));
        EXPECT_EQ(handler->rootName(), c.rootName);
        // An empty root is represented by the NSNull object, so a null pointer is wrong for every
        // row, the blank one included.
        ASSERT_NE(handler->rootObject(), nullptr);
        EXPECT_TRUE(handler->rootObject()->isEqual(c.value)) << handler->rootObject()->description();
    }
}

// Both kinds of failure return null and fill in the error, but the domain tells them apart: the
// peer's host for a well-formed error_response, the XML parser's domain for a document that can't
// be read.
TEST_F(FacebookRequest, MalformedRepliesAndErrorResponsesAreErrors) {
    struct Case {
        const char* xml;
        const char* domain;
        long code;
        const char* message;
    };
    // A code of -1 or a null message means that it isn't compared. An error_response without a
    // code reports 0, which is compared. A declared entity, a second root and an empty document
    // all count as unreadable.
    const Case cases[] = {
        {"<error_response><error_code>190</error_code><error_msg>Invalid OAuth 2.0 Access Token</error_msg>"
         "<request_args list=\"true\"><arg><key>method</key></arg></request_args></error_response>",
         "127.0.0.1", 190, "Invalid OAuth 2.0 Access Token"},
        {"<error_response/>", "127.0.0.1", 0, nullptr},
        {"<r><a></r>", NSXMLParserErrorDomain, -1, nullptr},
        {"", NSXMLParserErrorDomain, -1, nullptr},
        {"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", NSXMLParserErrorDomain, -1, nullptr},
        {"<r>1</r><r>2</r>", NSXMLParserErrorDomain, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        NSError* error = nullptr;
        NSObject* value = OFFBRequest::parseXMLResponse(fbRequestBytes(c.xml), &error);
        EXPECT_EQ(value, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), c.domain);
        if (c.code >= 0) {
            EXPECT_EQ(error->code(), c.code);
        }
        if (c.message) {
            EXPECT_EQ(error->localizedDescription(), c.message);
        }
    }
    // The first row is parsed again to look at the remaining elements of the reply, which travel
    // in the error's userInfo. "request_args" is marked as a list and so arrives as an array with
    // one entry.
    NSError* error = nullptr;
    OFFBRequest::parseXMLResponse(fbRequestBytes(cases[0].xml), &error);
    auto* args = NSCast<NSArray>(error->userInfo()->objectForKey("request_args"));
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->count(), 1u);
}

// Runs the whole way from call() to the delegate, with one method for each way a request can end:
// a good reply, an error from the peer, unreadable XML, an oversized reply and a lost connection.
TEST_F(FacebookRequest, RepliesReachTheDelegateAndFailuresEndInAnError) {
    home.peer.reply("facebook.users.getLoggedInUser", "<users_getLoggedInUser_response>1234</users_getLoggedInUser_response>");
    home.peer.reply("facebook.broken", "<r><unclosed></r>");
    // The tags add 7 characters to the 10 surplus ones, so the body is 17 over the limit. It has
    // to fail on its length, in the URL error domain, and not as bad XML.
    home.peer.reply("facebook.huge", "<r>" + std::string(kOFFBRequestMaxReplyLength + 10, 'x') + "</r>");
    home.peer.reply("facebook.dropped", "<r/>");
    home.peer.drop("facebook.dropped");
    Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
    s->begin(5, "sess-key", "", nullptr);
    struct Case {
        const char* method;
        const char* outcome;
        std::string domain;
        long code;
    };
    // A code of 0 means that only the domain is compared. No reply is registered for
    // "facebook.unknown", which the peer answers with its error 3.
    const Case cases[] = {
        {"facebook.users.getLoggedInUser", "loaded ", "", 0},
        {"facebook.unknown", "failed ", "127.0.0.1", 3},
        {"facebook.broken", "failed ", NSXMLParserErrorDomain, 0},
        {"facebook.huge", "failed ", NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum},
        {"facebook.dropped", "failed ", NSURLErrorDomain, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        rec = fbtest::RequestRecorder();
        Ref<OFFBRequest> r = run(s.get(), [&](OFFBRequest* req) { req->call(c.method, nullptr); });
        EXPECT_EQ(rec.events.front(), "loading ");
        EXPECT_EQ(rec.events.back(), c.outcome);
        // Exactly one start and one ending: a failure must not be reported twice or be followed by
        // a second outcome.
        EXPECT_EQ(rec.events.size(), 2u);
        EXPECT_FALSE(r->loading());
        if (std::string(c.outcome) == "loaded ") {
            EXPECT_TRUE(rec.result->isEqual(fbRequestStr("1234")));
        } else {
            ASSERT_TRUE(rec.error);
            EXPECT_EQ(rec.error->domain(), c.domain);
            if (c.code) {
                EXPECT_EQ(rec.error->code(), c.code);
            }
        }
        EXPECT_EQ(r->description(), std::string("<FBRequest ") + c.method + ">");
    }
}

TEST_F(FacebookRequest, AttachmentsGoAsFileParts) {
    home.peer.reply("facebook.photos.upload", "<r/>");
    Ref<OFFBSession> s = OFFBSession::sessionForApplication("app-key", "app-secret", nullptr);
    s->begin(5, "sess-key", "", nullptr);
    // The length is given explicitly because the text begins with a zero byte, at which a plain C
    // string would end. The line break and dash check that bytes resembling multipart framing
    // arrive unchanged.
    std::string payload("\x00\x01zz\r\n--", 7);
    run(s.get(), [&](OFFBRequest* r) { r->call("facebook.photos.upload", nullptr, fbRequestBytes(payload)); });
    auto call = home.peer.calls().back();
    EXPECT_TRUE(call.signatureValid);
    EXPECT_EQ(call.attachmentType, "content/unknown");
    EXPECT_EQ(call.attachment, payload);
    EXPECT_EQ(rec.events.back(), "loaded ");
}

// A proxy request is a GET whose parameters travel in the query, without the signature and API key
// that a direct call carries.
TEST_F(FacebookRequest, ProxyGetsCarryEscapedParametersUnsigned) {
    Ref<OFFBSession> s = OFFBSession::sessionForApplicationWithProxy("app-key", home.peer.proxyURL(), nullptr);
    // The second address already has a query of its own, so the parameters must be appended with
    // "&" where the first needs "?".
    for (std::string address : {home.peer.proxyURL(), home.peer.proxyURL() + "?app=bird"}) {
        SCOPED_TRACE(address);
        rec = fbtest::RequestRecorder();
        run(s.get(), [&](OFFBRequest* r) {
            // The token contains "&", "=", a space, "#" and "+", each of which would change the
            // meaning of the query if it were sent unescaped.
            r->post(address, NSDictionary::dictionaryWithEntries({{"auth_token", fbRequestStr("t&k=v #1+2")},
                                                                  {"generate_session_secret", fbRequestStr("1")}}));
        });
        auto calls = home.peer.calls();
        ASSERT_FALSE(calls.empty());
        auto call = calls.back();
        EXPECT_EQ(call.httpMethod, "GET");
        bool withQuery = address.find('?') != std::string::npos;
        // rfind with position 0 can match only at the start, so a result of 0 means that the query
        // begins with this text.
        EXPECT_EQ(call.query.rfind(withQuery ? "app=bird&auth_token=" : "auth_token=", 0), 0u) << call.query;
        EXPECT_EQ(call.param("auth_token"), "t&k=v #1+2");
        EXPECT_EQ(call.param("generate_session_secret"), "1");
        EXPECT_FALSE(call.has("sig"));
        EXPECT_FALSE(call.has("api_key"));
        ASSERT_EQ(rec.events.back(), "loaded ");
        EXPECT_EQ(NSCast<NSDictionary>(rec.result.get())->stringForKey("session_key"), "proxy-key");
    }
}

TEST_F(FacebookRequest, CancelStopsARunningRequestOnce) {
    // The handler holds back its answer, so the request is still running when it is cancelled.
    home.peer.server.handle("/stall", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        c.pause(5);
    });
    Ref<OFFBSession> s = OFFBSession::sessionForApplicationWithProxy("app-key", "", nullptr);
    // Built without run(), which would wait for an ending that here comes only from cancel().
    Ref<OFFBRequest> r = OFFBRequest::requestWithSession(s.get(), &rec);
    r->post(home.peer.server.url("/stall"), nullptr);
    EXPECT_TRUE(r->loading());
    r->cancel();
    // The second call finds the request already ended and must not report another "cancelled ".
    r->cancel();
    EXPECT_FALSE(r->loading());
    // Turns the loop after the cancel, so that a late callback would have a chance to arrive and
    // show up in the list below.
    for (int i = 0; i < 5; ++i) NSRunLoop::mainRunLoop()->runOnce(0.01);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loading ", "cancelled "}));
}

}  // namespace
