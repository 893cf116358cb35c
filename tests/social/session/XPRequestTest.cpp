// Signed "xp/" requests against the loopback server: URLs, flattened
// arguments, the signature, failures as exception JSON, resource replies and
// the silent re-login after a 401.
#include <gtest/gtest.h>

#include "ExtendedGetRequest.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFJsonCoder.h"
#include "OFResourceRequest.h"
#include "OFUser.h"
#include "OFXPRequest.h"
#include "QueryBuilder.h"
#include "SessionTestSupport.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace xp_request_test {

using namespace sessiontest;

namespace {
NSString* str(const std::string& s) { return NSString::stringWithString(s); }

// {user: {name: a, tags: [x, y]}}
NSDictionary* nestedBody() {
    NSMutableDictionary* user = NSMutableDictionary::dictionary();
    // The tests compare the flattened pairs in order, name before tags and x before y, so a change
    // here must be matched in their expected values.
    user->setObject(str("a"), "name");
    NSMutableArray* tags = NSMutableArray::array();
    tags->addObject(str("x"));
    tags->addObject(str("y"));
    user->setObject(tags, "tags");
    NSMutableDictionary* body = NSMutableDictionary::dictionary();
    body->setObject(user, "user");
    return body;
}

class Target : public NSObject {
    NS_CLASS(Target, NSObject)
public:
    // The argument is the request itself, not its payload; callers cast it to OFResourceRequest to
    // read the code and the resources.
    void got(NSObject* r) { requests.emplace_back(r); }
    std::vector<Ref<NSObject>> requests;
};
}  // namespace

// The string must match the one the tests pass to sel(), or the callback is not found by that
// name.
NS_IMPLEMENT_CLASS(Target, NSObject, cls.method("got:", &Target::got);)

TEST(OFXPRequest, PathsWithAndWithoutSlashGiveOneURLAndArgumentsFlattenInOrder) {
    ClientAndServer c;
    OFXPRequest* a = OFXPRequest::getRequestWithPath("/xp/devices");
    OFXPRequest* b = OFXPRequest::getRequestWithPath("xp/devices");
    // The expected value is a plain concatenation, so server.url() has to end in a slash.
    EXPECT_EQ(a->httpRequest()->url()->absoluteString(), c.server.url() + "xp/devices");
    EXPECT_EQ(a->httpRequest()->url()->absoluteString(), b->httpRequest()->url()->absoluteString());

    // Nested keys become bracketed names, and each array element repeats its key with empty
    // brackets. So tags inside user gives user[tags][], with the brackets escaped as %5B and %5D.
    EXPECT_EQ(OFXPRequest::embedQueryInPath("xp/q", nestedBody()), "xp/q?user%5Bname%5D=a&user%5Btags%5D%5B%5D=x&user%5Btags%5D%5B%5D=y");
    // An empty dictionary leaves the path untouched, without a trailing question mark.
    EXPECT_EQ(OFXPRequest::embedQueryInPath("xp/q", NSDictionary::dictionary()), "xp/q");
    // A value holding the separators reads back as itself.
    EXPECT_EQ(QueryBuilder::escape("a&b=c+d e/é"), "a%26b%3Dc%2Bd%20e%2F%C3%A9");
    // A method that is not supported yields no request at all, so callers passing a method by name
    // must check for nullptr.
    EXPECT_EQ(OFXPRequest::requestWithPath("xp/x", "PATCH", nestedBody()), nullptr);

    // Through the server: the form fields arrive in the dictionaries' order,
    // and a GET's query the same way; both verify.
    c.server.route("POST", "/xp/things", [](auto&, auto&) { return SocialTestServer::Reply{200, "{}", "application/json"}; });
    c.server.route("GET", "/xp/things", [](auto&, auto&) { return SocialTestServer::Reply{200, "{}", "application/json"}; });
    c.start();
    auto* r = NSCreate<Responder>();
    OFXPRequest* post = OFXPRequest::postRequestWithPath("xp/things", nestedBody());
    // No user is logged in within this test, so neither request may insist on a user session.
    post->setRequiresUserSession(false);
    post->onRespondText(r)->execute();
    OFXPRequest* get = OFXPRequest::getRequestWithPath("xp/things", nestedBody());
    get->setRequiresUserSession(false);
    get->onRespondText(r)->execute();
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 2; }));
    auto things = c.server.requestsTo("/xp/things");
    ASSERT_EQ(things.size(), 2u);
    // The names are compared unescaped, and the repeated user[tags][] stays as two entries. POST
    // and GET share one expected list, so it does not matter which reaches the server first.
    const SocialTestServer::Params expected{{"user[name]", "a"}, {"user[tags][]", "x"}, {"user[tags][]", "y"}};
    EXPECT_EQ(things[0].parameters, expected);
    EXPECT_EQ(things[1].parameters, expected);
    // Goes through the whole log, so requests the client sent by itself while starting must verify
    // too.
    for (const auto& logged : c.server.requestLog()) EXPECT_TRUE(logged.verified) << logged.path << ": " << logged.refusal;
}

TEST(OFXPRequest, SignatureCoversPathSecretMethodAndBodyOnce) {
    ClientAndServer c;
    // The space shows that the secret enters the signature as it is, without URL escaping.
    const std::string secret = "sec ret";
    OFXPRequest* get = OFXPRequest::getRequestWithPath("xp/plain");
    // Signing needs no started client. The signed text joins path, secret, method and body with
    // plus signs, here "/xp/plain+sec ret+GET+", which ends in a plus because a GET has no body.
    // The HMAC key is the secret followed by an ampersand.
    get->signWithKey("the-key", secret);
    NSMutableDictionary* headers = get->httpRequest()->requestHeaders();
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->stringForKey("X-OF-Signature"),
              SocialTestServer::hmacSha1Base64("/xp/plain+" + secret + "+GET+", secret + "&"));
    EXPECT_EQ(headers->stringForKey("X-OF-Key"), "the-key");
    const unsigned count = headers->count();
    // A second signing must change nothing. The count alone would miss a header overwritten in
    // place, so the key's value is checked as well.
    get->signWithKey("other-key", "other");
    EXPECT_EQ(headers->count(), count);
    EXPECT_EQ(headers->stringForKey("X-OF-Key"), "the-key");

    // The body string is signed exactly as given: "/xp/body+sec ret+POST+a=1&b=2".
    OFXPRequest* post = OFXPRequest::postRequestWithPathAndBodyString("xp/body", "a=1&b=2");
    post->signWithKey("k", secret);
    EXPECT_EQ(post->httpRequest()->requestHeaders()->stringForKey("X-OF-Signature"),
              SocialTestServer::hmacSha1Base64("/xp/body+" + secret + "+POST+a=1&b=2", secret + "&"));

    OFXPRequest* unsignedOne = OFXPRequest::getRequestWithPath("xp/open");
    // Has to come before signWithKey(), which then leaves the request unsigned.
    unsignedOne->setRequiresSignature(false);
    unsignedOne->signWithKey("k", secret);
    EXPECT_FALSE(unsignedOne->isSigned());
    // The header dictionary may not exist when nothing has been added, so null is tested before
    // the lookup.
    EXPECT_TRUE(unsignedOne->httpRequest()->requestHeaders() == nullptr ||
                !unsignedOne->httpRequest()->requestHeaders()->containsKey("X-OF-Signature"));
}

TEST(OFXPRequest, WrongSecretIsRefusedWithTheExceptionJson) {
    ClientAndServer c;
    // The route would answer 200, so a 401 can only come from the signature check that precedes
    // it.
    c.server.route("GET", "/xp/things", [](auto&, auto&) { return SocialTestServer::Reply{200, "{}", "application/json"}; });
    c.start();
    // The device session has to be in place before the secret changes. Otherwise the client's own
    // session requests would be refused first, and the failure would not be the one examined here.
    ASSERT_TRUE(spinUntil([&] { return c.session()->isDeviceSessionEstablished(); }));
    c.server.setConsumerSecret("the server moved on");
    auto* r = NSCreate<Responder>();
    OFXPRequest* get = OFXPRequest::getRequestWithPath("xp/things");
    get->setRequiresUserSession(false);
    // With the retry off, the 401 goes straight to the responder instead of setting off another
    // login.
    get->setRetryIfNotLoggedIn(false);
    get->onRespondJSON(r)->execute();
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    EXPECT_EQ(r->codes[0], 401);
    ASSERT_NE(r->exception(), nullptr);
    EXPECT_EQ(r->exception()->className(), "Unauthorized");
    // This text comes from the server's refusal, which shows that the message in the reply
    // survives decoding.
    EXPECT_EQ(r->exception()->message(), "signature does not verify");
}

TEST(OFXPRequest, FailuresReachEveryResponderAsServerExceptions) {
    ClientAndServer c;
    auto* r = NSCreate<Responder>();
    // This request is never executed and the client is not started; the failure is fed directly
    // into its HTTP request below.
    OFXPRequest* xp = OFXPRequest::getRequestWithPath("xp/never-sent");
    // One responder is registered for all three forms. Since answers() takes the larger count, the
    // single failure still adds up to one.
    xp->onRespondText(r)->onRespondData(r)->onRespondJSON(r);
    auto* info = NSMutableDictionary::dictionary();
    info->setObject(str("Host said \"no\""), NSLocalizedDescriptionKey);
    xp->httpRequest()->failWithError(NSError::errorWithDomain("test", 1, info));
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    ASSERT_EQ(r->texts.size(), 1u);
    // The quote is escaped before the JSON coder escapes the message again.
    EXPECT_EQ(r->texts[0], "{\"exception\":{\"class\":\"ServerException\",\"message\":\"Host said \\\\\\\"no\\\\\\\"\"}}");
    // The data form carries the same generated JSON as the text form.
    EXPECT_EQ(r->data, r->texts);
    ASSERT_NE(r->exception(), nullptr);
    // Decoding undoes only the coder's escaping, so the backslash added before each quote by the
    // first escaping remains in the message.
    EXPECT_EQ(r->exception()->message(), "Host said \\\"no\\\"");
    // There was no HTTP reply, hence status 0. The two entries come from the text and JSON
    // callbacks, as the data callback records none.
    EXPECT_EQ(r->codes, (std::vector<int>{0, 0}));

    // Without a running client a request is a session failure at once.
    auto* early = NSCreate<Responder>();
    OFXPRequest::getRequestWithPath("xp/early")->onRespondJSON(early)->execute();
    // There is no spinUntil() here: the answer must already be there when execute() returns.
    ASSERT_EQ(early->answers(), 1u);
    ASSERT_NE(early->exception(), nullptr);
    EXPECT_EQ(early->exception()->className(), "SessionFailure");
    EXPECT_EQ(early->exception()->message(), "Request failed due to device/user session failure.");
}

TEST(OFXPRequest, ExceptionRepliesOfEveryShapeDecodeSafely) {
    struct Case {
        const char* json;
        const char* klass;  // nullptr: not an exception
        const char* message;
    };
    // A class that is missing or not a string falls back to "ServerException", and a message that
    // is missing or not a string becomes empty. When "exception" is not an object, or the JSON is
    // cut short, no exception object results.
    const Case cases[] = {
        {"{\"exception\":{\"class\":\"StaleObjectError\",\"message\":\"m\"}}", "StaleObjectError", "m"},
        {"{\"exception\":{\"message\":\"no class\"}}", "ServerException", "no class"},
        {"{\"exception\":{\"class\":{\"a\":1},\"message\":[1]}}", "ServerException", ""},
        {"{\"exception\":{}}", "ServerException", ""},
        {"{\"exception\":\"flat\"}", nullptr, nullptr},
        {"{\"exception\":{\"class\":\"A\"", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        auto* e = NSCast<OFServerException>(OFJsonCoder::decodeJson(k.json));
        // Rows without a class stop here, which also keeps their null pointers out of the string
        // comparisons below.
        if (!k.klass) {
            EXPECT_EQ(e, nullptr) << k.json;
            continue;
        }
        ASSERT_NE(e, nullptr) << k.json;
        EXPECT_EQ(e->className(), k.klass) << k.json;
        EXPECT_EQ(e->message(), k.message) << k.json;
    }
    // The class name alone decides this; the empty message plays no part.
    EXPECT_TRUE(OFServerException::serverExceptionWithClass("StaleObjectError", "")->isStaleObjectException());
    EXPECT_TRUE(OFServerException::sslFailureException()->isSslFailureException());
}

TEST(OFResourceRequest, SingleMemberReplyReachesTheTargetUnwrapped) {
    ClientAndServer c;
    // The only member, "user", is stripped off, so resources() is the inner dictionary and "name"
    // is found at its top level.
    c.server.route("GET", "/xp/me", [](auto&, auto&) {
        return SocialTestServer::Reply{200, "{\"user\":{\"id\":\"7\",\"name\":\"Ann\"}}", "application/json"};
    });
    // With two members there is no single one to unwrap, so the whole dictionary is kept and its
    // count is 2. The 201 also checks that the status is passed on rather than reduced to 200.
    c.server.route("GET", "/xp/two", [](auto&, auto&) {
        return SocialTestServer::Reply{201, "{\"a\":\"1\",\"b\":\"2\"}", "application/json"};
    });
    c.start();
    auto* target = NSCreate<Target>();
    OFResourceRequest* me = OFResourceRequest::getRequestWithPath("xp/me");
    me->setRequiresUserSession(false);
    me->onRespondTarget(target, sel("got:"))->execute();
    OFResourceRequest* two = OFResourceRequest::getRequestWithPath("xp/two");
    two->setRequiresUserSession(false);
    two->onRespondTarget(target, sel("got:"))->execute();
    ASSERT_TRUE(spinUntil([&] { return target->requests.size() == 2; }));
    // The two run side by side: either may answer first.
    auto* first = NSCast<OFResourceRequest>(target->requests[0].get());
    auto* second = NSCast<OFResourceRequest>(target->requests[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Sorts the pair by path, so that the checks below do not depend on which reply came first.
    if (first->path() != "xp/me") std::swap(first, second);
    EXPECT_EQ(first->httpResponseCode(), 200);
    auto* user = NSCast<NSDictionary>(first->resources());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->stringForKey("name"), "Ann");
    EXPECT_EQ(second->httpResponseCode(), 201);
    auto* both = NSCast<NSDictionary>(second->resources());
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->count(), 2u);
}

TEST(OFXPRequest, AServerRefusingForeverSeesTheRequestTwice) {
    ClientAndServer c;
    // The server must know this user, or the login between the two attempts could not succeed.
    c.server.addUser({"1", "Ann", 0});
    // Answers 401 however often it is asked, even after a good login, so only the client's own
    // limit can end the exchange.
    c.server.route("GET", "/xp/forever", [](auto&, auto&) {
        return SocialTestServer::Reply{401, "{\"exception\":{\"class\":\"NotLoggedIn\",\"message\":\"m\"}}", "application/json"};
    });
    c.start();
    OFUser* ann = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("1"); });
    VuzoVedev::setLocalUser(ann);
    // The silent login needs a last user id to log in with, so this is checked before the request
    // goes out.
    ASSERT_EQ(VuzoVedev::lastLoggedInUserId(), "1");
    auto* r = NSCreate<Responder>();
    OFXPRequest* xp = OFXPRequest::getRequestWithPath("xp/forever");
    // Lets the first attempt leave without a user login, so the one session request counted below
    // belongs to the retry.
    xp->setRequiresUserSession(false);
    xp->onRespondJSON(r)->execute();
    ASSERT_TRUE(spinUntil([&] { return r->answers() == 1; }));
    // Time for a storm to show itself, were there one.
    spinUntil([] { return false; }, 0.3);
    // The sequence is request, 401, one login through /xp/sessions, the same request again, and a
    // second 401 that is delivered. That makes two hits on this path and one on the sessions path.
    EXPECT_EQ(c.server.requestsTo("/xp/forever").size(), 2u);
    EXPECT_EQ(c.server.requestsTo("/xp/sessions").size(), 1u);
    // The first 401 is held back from the responder while the login runs; only the final one is
    // reported.
    EXPECT_EQ(r->answers(), 1u);
    EXPECT_EQ(r->codes[0], 401);
    // This flag marks the one retry as used up, which is why the second 401 does not start another
    // login.
    EXPECT_TRUE(xp->hasRetriedAfterLogin());
}

}  // namespace xp_request_test
