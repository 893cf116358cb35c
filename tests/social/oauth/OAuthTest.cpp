// OAuth 1.0 signing checked against the published example and against
// signatures computed here with OpenSSL; the credential store, the keychain
// file and the token flow against a loopback server that verifies every
// signature by the same rules.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <map>
#include <random>
#include <thread>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "HTTPTestSupport.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLConnection.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "NSURL+OFURLParameterAdditions.h"
#include "OFOAuthAPI.h"
#include "OFOAuthKeychain.h"
#include "OFOAuthSignatureParameter.h"
#include "OFOAuthURLRequest.h"
#include "OFURLRequestParameter.h"
#include "TestPaths.h"

// The tests in a namespace of their own: the directive below then reaches
// no other source compiled in the same unity batch.
namespace oauth_test {

using namespace httptest;

namespace {
// Computes the signature with OpenSSL alone, so the client's own HMAC and Base64 code is compared
// with an independent result.
std::string opensslHmacBase64(const std::string& text, const std::string& key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &len);
    // A SHA-1 digest has 20 bytes, which encode to 28 characters and a terminating zero, well
    // within 64. The returned count leaves out the zero.
    unsigned char out[64];
    int n = EVP_EncodeBlock(out, digest, static_cast<int>(len));
    return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

OFURLRequestParameter* p(const std::string& n, const std::string& v) { return OFURLRequestParameter::parameterWithName(n, v); }

// Builds an autoreleased request for the address. Until a test calls setHTTPMethod it signs as
// GET.
OFOAuthURLRequest* describe(const std::string& u, NSArray* params = nullptr) {
    return NSMakeAutoreleased<OFOAuthURLRequest>([&](OFOAuthURLRequest* r) { return r->initWithURL(url(u), params); });
}

std::string decode(const std::string& s) { return OFURIPercentDecode(s); }

// The server side: every parameter of a query or form body, decoded.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& text) {
    // Keeps the order and the duplicates, since a signature covers each pair. "a=1&b" gives ("a",
    // "1") and ("b", ""), and a trailing "&" adds nothing because the loop ends at the end of the
    // text.
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t amp = text.find('&', at);
        std::string pair = text.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        // Only the first "=" splits a pair. Decoding comes after the splitting, so an escaped "&"
        // or "=" inside a value can't be taken for a separator.
        out.emplace_back(decode(pair.substr(0, eq)), eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return out;
}

// A provider that checks HMAC-SHA1 signatures as RFC 5849 says and hands out tokens.
struct OAuthProvider {
    HTTPTestServer server;
    std::string consumerSecret = "consumer-secret";
    // Maps each issued token to its secret. The empty entry serves requests without a token, whose
    // signing key ends in a bare "&".
    std::map<std::string, std::string> tokenSecrets{{"", ""}};
    // Paths of the checked requests by outcome. Tests expect rejected to stay empty, which also
    // catches a bad signature whose reply they don't look at.
    std::vector<std::string> verified, rejected;
    // Guards tokenSecrets and the two lists. It is not recursive: verify takes and releases it
    // itself, so a handler may lock it only after verify has returned.
    std::mutex lock;

    // Rebuilds the signature from the received parameters and compares it with the one sent. The
    // decoded parameters go to out, where the last of several equal names wins, while the signing
    // list keeps the duplicates.
    bool verify(const HTTPTestServer::Request& req, std::map<std::string, std::string>* out) {
        // A POST is checked by its body alone and other methods by their query, so parameters in
        // the URL of a POST would not be seen here.
        auto pairs = pairsOf(req.method == "POST" ? req.body : req.query);
        std::string signature;
        std::vector<std::pair<std::string, std::string>> signing;  // encoded, as RFC 5849 3.4.1.3.2 sorts them
        for (auto& kv : pairs) {
            (*out)[kv.first] = kv.second;
            if (kv.first == "oauth_signature") signature = kv.second;
            else signing.emplace_back(OFURIPercentEscape(kv.first), OFURIPercentEscape(kv.second));
        }
        // Sorts the encoded pairs by name and then by value. For two "tag" parameters, "v%40"
        // comes before "v2", although the raw "v@" would come after it.
        std::sort(signing.begin(), signing.end());
        std::string params;
        for (auto& [n, v] : signing) params += (params.empty() ? "" : "&") + n + "=" + v;
        // Method, address and parameter string are joined by "&", the last two escaped. The
        // parameters are thus encoded twice, as the signature base string requires.
        std::string base = req.method + "&" + OFURIPercentEscape(server.url(req.path)) + "&" + OFURIPercentEscape(params);
        std::lock_guard<std::mutex> g(lock);
        // A missing parameter becomes an empty string through operator[], so a request without
        // oauth_token finds the empty entry of tokenSecrets.
        std::string token = (*out)["oauth_token"];
        auto secret = tokenSecrets.find(token);
        // The lookup is tested first, so secret->second is read only for a known token. The nonce
        // must have the 36 characters of a UUID.
        bool ok = secret != tokenSecrets.end() && (*out)["oauth_signature_method"] == "HMAC-SHA1" &&
                  (*out)["oauth_version"] == "1.0" && (*out)["oauth_nonce"].size() == 36 &&
                  opensslHmacBase64(base, OFURIPercentEscape(consumerSecret) + "&" + OFURIPercentEscape(secret->second)) == signature;
        (ok ? verified : rejected).push_back(req.path);
        return ok;
    }

    // Registers the token endpoints, a signed echo and four fixed replies. Tokens move from "rt"
    // to "at" to "at2", and each secret is stored before its reply goes out, so the client's next
    // signed call can be verified.
    OAuthProvider() {
        server.handle("/oauth/request_token", [this](auto& req, auto& c) {
            std::map<std::string, std::string> v;
            if (!verify(req, &v)) return (void)c.respond(401, "oauth_problem=signature_invalid");
            std::lock_guard<std::mutex> g(lock);
            tokenSecrets["rt"] = "rts";
            c.respond(200, "oauth_token=rt&oauth_token_secret=rts");
        });
        server.handle("/oauth/access_token", [this](auto& req, auto& c) {
            std::map<std::string, std::string> v;
            if (!verify(req, &v)) return (void)c.respond(401, "oauth_problem=signature_invalid");
            std::lock_guard<std::mutex> g(lock);
            // Two exchanges share this address: a request signed with "rt" gets the first access
            // token, and one that brings the session handle gets the refreshed token. The second
            // reply has no expiry and no new handle.
            if (v["oauth_token"] == "rt") {
                tokenSecrets["at"] = "ats";
                c.respond(200, "oauth_token=at&oauth_token_secret=ats&oauth_session_handle=sh&oauth_expires_in=3600");
            } else if (v["oauth_session_handle"] == "sh") {
                tokenSecrets["at2"] = "ats2";
                c.respond(200, "oauth_token=at2&oauth_token_secret=ats2");
            } else {
                c.respond(401, "oauth_problem=token_rejected");
            }
        });
        server.handle("/api/echo", [this](auto& req, auto& c) {
            std::map<std::string, std::string> v;
            bool ok = verify(req, &v);
            c.respond(ok ? 200 : 401, ok ? "hello " + v["name"] : "oauth_problem=signature_invalid");
        });
        // These replies skip the signature check, so the status tests depend on the status and
        // body alone.
        server.handle("/api/forbidden", [](auto&, auto& c) { c.respond(403, "no"); });
        server.handle("/api/empty", [](auto&, auto& c) { c.respond(204, ""); });
        server.handle("/api/broken", [](auto&, auto& c) { c.respond(500, "oops"); });
        // A provider problem sent with status 200, so it can be recognised by the body but not by
        // the status.
        server.handle("/api/problem", [](auto&, auto& c) { c.respond(200, "oauth_problem=token_expired&advice=relogin"); });
    }
};

// Records what the API reports: note gathers notification names in order, while done and fail
// count the callbacks of a load. fail also holds a reference to the failed loader, so a test can
// read its error after the callback has returned.
class Listener : public NSObject {
    NS_CLASS(Listener, NSObject)
public:
    void note(NSObject* n) { names.push_back(NSCast<NSNotification>(n)->name()); }
    void done(NSObject*) { ++successes; }
    void fail(NSObject* loader) {
        ++failures;
        failed = loader;
    }
    std::vector<std::string> names;
    Ref<NSObject> failed;
    int successes = 0, failures = 0;
};
// Registers the methods under the selector names that tests pass to sel(); a name changed here has
// to change there too.
NS_IMPLEMENT_CLASS(Listener, NSObject,
    cls.method("note:", &Listener::note);
    cls.method("done:", &Listener::done);
    cls.method("fail:", &Listener::fail);
)

struct HomeFolder {
    ScratchDir dir;
    // Member initialisers run before the constructor body, so this takes the old home folder
    // before it is replaced.
    std::string saved = NSHomeDirectory();
    HomeFolder() {
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(dir.path());
    }
    // The body of a destructor runs before the members are destroyed, so the old home is set again
    // while dir still exists.
    ~HomeFolder() {
        NSUserDefaults::resetStandardUserDefaults();
        NSSetHomeDirectory(saved);
    }
};
}  // namespace

TEST(OFOAuthSigning, PublishedExampleAndPlaintext) {
    // OAuth Core 1.0, appendix A.5.
    OFOAuthURLRequest* request = describe("http://photos.example.net/photos");
    auto* params = NSMutableArray::arrayWithObjects(
        {p("file", "vacation.jpg"), p("size", "original"), p("oauth_consumer_key", "dpf43f3p2l4k3l03"),
         p("oauth_token", "nnpp935s01sl7vtp"), p("oauth_signature_method", "HMAC-SHA1"),
         p("oauth_timestamp", "1191242096"), p("oauth_nonce", "kllo9940pd9333jh"), p("oauth_version", "1.0")});
    // Parameters are signed in sorted order. The list above is unsorted on purpose: "size" stands
    // second there and must come last in the string.
    params->sortUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<OFURLRequestParameter*>(a)->compare(static_cast<OFURLRequestParameter*>(b));
    });
    std::string parameterString = OFURLRequestParameter::parameterStringForParameters(params);
    EXPECT_EQ(parameterString,
              "file=vacation.jpg&oauth_consumer_key=dpf43f3p2l4k3l03&oauth_nonce=kllo9940pd9333jh&oauth_signature_method="
              "HMAC-SHA1&oauth_timestamp=1191242096&oauth_token=nnpp935s01sl7vtp&oauth_version=1.0&size=original");
    // The consumer secret and the token secret of the example, joined by "&".
    std::string key = "kd94hf93k423kf44&pfkkdhi9sl3r4s00";
    auto* signature = NSMakeAutoreleased<OFOAuthSignatureParameter>(
        [&](OFOAuthSignatureParameter* s) { return s->initWithText(parameterString, key, request, "HMAC-SHA1"); });
    EXPECT_EQ(signature->name(), "oauth_signature");
    // The signature published with the example. The comparison with OpenSSL below ties the test's
    // own helper to the same known value.
    EXPECT_EQ(signature->value(), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    std::string base = OFOAuthSignatureParameter::signatureBaseString(parameterString, request);
    EXPECT_EQ(signature->value(), opensslHmacBase64(base, key));

    auto* plain = NSMakeAutoreleased<OFOAuthSignatureParameter>(
        [&](OFOAuthSignatureParameter* s) { return s->initWithText(parameterString, key, request, "PLAINTEXT"); });
    // PLAINTEXT signs nothing: its value is the key itself.
    EXPECT_EQ(plain->value(), key);
    try {
        NSMakeAutoreleased<OFOAuthSignatureParameter>(
            [&](OFOAuthSignatureParameter* s) { return s->initWithText(parameterString, key, request, "RSA-SHA1"); });
        // Reached only if the constructor did not throw, since an unsupported method must raise an
        // exception rather than yield a signature.
        ADD_FAILURE() << "RSA-SHA1 signed";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "Unsupported Signature Method");
        EXPECT_EQ(e.reason(), "The signature method \"RSA-SHA1\" is not currently support by OFOAuthConnection");
    }
    // The length doesn't depend on the text: 20 digest bytes make 7 groups of 4 characters, which
    // is 28.
    for (const char* text : {"", "a", "some longer text to sign"})
        EXPECT_EQ(OFOAuthSignatureParameter::HMAC_SHA1Signature(text, "k").size(), 28u);
}

TEST(OFOAuthSigning, EscapingOrderingAndURLs) {
    // A space becomes "%20" and a literal plus "%2B"; the form encoding that writes a space as "+"
    // would break the signature.
    EXPECT_EQ(p("a b&c", "1+1=2")->URLEncodedParameterString(), "a%20b%26c=1%2B1%3D2");
    // The four unreserved marks stay as they are, while the accented letter is two UTF-8 bytes and
    // is escaped byte by byte.
    EXPECT_EQ(p("t~-._", "\xC3\xA9/:?")->URLEncodedParameterString(), "t~-._=%C3%A9%2F%3A%3F");
    EXPECT_EQ(OFURLRequestParameter::parameterStringForParameters(NSArray::array()), "");
    // Two parameters and whether the first must sort before the second. For "c@" and "c2" the
    // encoded names are "c%40" and "c2"; "%" sorts below "2", so "c@" goes first, although the raw
    // "@" sorts above "2".
    struct Order {
        std::string n1, v1, n2, v2;
        bool firstBefore;
    };
    // The encoded forms decide: "%" sorts below the digits and letters.
    for (const Order& o : {Order{"a", "2", "b", "1", true}, Order{"x", "1", "x", "2", true}, Order{"B", "z", "a", "a", true},
                           Order{"b", "1", "a", "9", false}, Order{"c@", "", "c2", "", true},
                           Order{"high_scores[][score]", "1", "high_scores0", "1", true}, Order{"v", "a@", "v", "a2", true},
                           Order{"a b", "", "a+", "", true}})
        EXPECT_EQ(p(o.n1, o.v1)->compare(p(o.n2, o.v2)) < 0, o.firstBefore) << o.n1 << o.v1 << " " << o.n2 << o.v2;

    OFOAuthURLRequest* bare = describe("http://example.com");
    // An address without a path is signed with "/", and the "=" of the parameter string is escaped
    // again to "%3D".
    EXPECT_EQ(OFOAuthSignatureParameter::signatureBaseString("a=1", bare), "GET&http%3A%2F%2Fexample.com%2F&a%3D1");
    OFOAuthURLRequest* withPath = describe("http://example.com:8080/p");
    withPath->setHTTPMethod("POST");
    // A port that isn't the default stays in the signed address. With no parameters the string
    // still ends in "&", as the third part is empty but present.
    EXPECT_EQ(OFOAuthSignatureParameter::signatureBaseString("", withPath), "POST&http%3A%2F%2Fexample.com%3A8080%2Fp&");

    // Pins the limits of the check: four parts are needed, a last part of 254 passes and 255 does
    // not, and a letter is refused.
    for (const char* ip : {"192.168.1.254", "0.0.0.0", "1..2.3"}) EXPECT_TRUE(OFIsIPAddress(ip)) << ip;
    for (const char* ip : {"192.168.1.255", "1.2.3", "1.2.3.4.5", "1.2.3.a"}) EXPECT_FALSE(OFIsIPAddress(ip)) << ip;
    NSURL* u = url("http://h.example.com/x");
    // Compares pointers: with nothing to add, the same URL object comes back.
    EXPECT_EQ(OFURLByAddingParameterDictionary(u, NSDictionary::dictionary()), u);
    // The URL already has a query, so the new parameter is joined with "&" rather than "?".
    EXPECT_EQ(OFURLByAddingParameters(url("http://h/x?a=1"), NSArray::arrayWithObject(p("b", "2 3")))->absoluteString(),
              "http://h/x?a=1&b=2%203");
    // For the host h.example.com the parent domain matches, and so does the full host with a
    // leading dot in either case, but the full host without the dot does not. An IP address
    // matches itself.
    EXPECT_TRUE(OFURLDomainMatches(u, "example.com"));
    EXPECT_TRUE(OFURLDomainMatches(u, ".H.example.com"));
    EXPECT_FALSE(OFURLDomainMatches(u, "h.example.com"));
    EXPECT_TRUE(OFURLDomainMatches(url("http://10.0.0.1/"), "10.0.0.1"));
    // The last of two equal names wins, values are decoded and an empty value is kept. The
    // nameless "=z" at the end must not disturb the others.
    NSDictionary* d = OFURLRequestParameter::parameterDictionaryFromString("a=1&b=x%20y&a=2&c=&=z");
    EXPECT_EQ(d->stringForKey("a"), "2");
    EXPECT_EQ(d->stringForKey("b"), "x y");
    EXPECT_EQ(d->stringForKey("c"), "");
}

// Names and values whose escaping changes their order, signed by the client
// and checked by a provider that sorts the encoded pairs as RFC 5849 says.
TEST(OFOAuthSigning, ParametersWhoseEscapingReordersThemVerifyAtAConformingServer) {
    OAuthProvider provider;
    for (const char* method : {"GET", "POST"}) {
        // The names and values sort differently before and after escaping, and "tag" appears
        // twice, so a client that sorts raw text or drops duplicates would be rejected.
        OFOAuthURLRequest* call = describe(
            provider.server.url("/api/echo"),
            NSArray::arrayWithObjects({p("high_scores[][score]", "7"), p("high_scores0", "x"), p("high_scores[][name]", "a2"),
                                       p("c2", "1"), p("c@", "2"), p("name", "v@"), p("tag", "v2"), p("tag", "v@")}));
        call->setHTTPMethod(method);
        // Fixed protocol parameters stand in for those of a credential store. There is no
        // oauth_token, so the key is "consumer-secret&" with an empty token secret, and the nonce
        // has the 36 characters the provider asks for.
        auto* oauth = NSArray::arrayWithObjects({p("oauth_consumer_key", "ck"), p("oauth_signature_method", "HMAC-SHA1"),
                                                 p("oauth_timestamp", "1191242096"), p("oauth_nonce", std::string(36, 'n')),
                                                 p("oauth_version", "1.0")});
        NSMutableURLRequest* signedCall = call->urlRequestSignedWithSecret("consumer-secret&", "HMAC-SHA1", oauth);
        NSHTTPURLResponse* response = nullptr;
        NSError* error = nullptr;
        NSData* reply = NSURLConnection::sendSynchronousRequest(signedCall, &response, &error);
        ASSERT_NE(reply, nullptr) << method;
        EXPECT_EQ(response->statusCode(), 200) << method;
        // The provider echoes the decoded name, so this also proves that "@" survived the escaping
        // in the query and in the form body.
        EXPECT_EQ(std::string(reply->view()), "hello v@") << method;
    }
    EXPECT_TRUE(provider.rejected.empty());
}

TEST(OFOAuthSigning, SignedRequestsAndBlobs) {
    OFOAuthURLRequest* get = describe("http://api.example.com/v1/items", NSArray::arrayWithObject(p("q", "a b")));
    // Without a list of protocol parameters the URL carries the request's own parameter, the
    // client information and the signature.
    NSMutableURLRequest* signedGet = get->urlRequestSignedWithSecret("cs&ts", "HMAC-SHA1");
    std::string u = signedGet->URL();
    // A search that starts at 0 and must return 0 is a prefix test. The application version that
    // follows is left open, and the next check picks up after it.
    EXPECT_EQ(u.rfind("http://api.example.com/v1/items?q=a%20b&info_client_application_version=", 0), 0u) << u;
    EXPECT_NE(u.find("&parental_controls_enabled=false&oauth_signature="), std::string::npos) << u;
    EXPECT_EQ(signedGet->HTTPBody(), nullptr);
    EXPECT_EQ(signedGet->cachePolicy(), NSURLRequestReloadIgnoringLocalCacheData);

    std::string image(1234, 'i');
    auto* blob = NSMakeAutoreleased<OFURLRequestParameter>(
        [&](OFURLRequestParameter* b) { return b->initWithName("image", NSData::dataWithBytes(image.data(), image.size()), "png"); });
    OFOAuthURLRequest* post = describe("http://api.example.com/v1/up", NSArray::arrayWithObjects({p("n", "1"), blob}));
    post->setHTTPMethod("POST");
    NSMutableURLRequest* signedPost = post->urlRequestSignedWithSecret("cs&", "HMAC-SHA1");
    // One blob among the parameters turns the POST body from a form into multipart, with a fixed
    // boundary that the checks below rely on.
    EXPECT_EQ(signedPost->valueForHTTPHeaderField("Content-Type"), "multipart/form-data,boundary=orer2sa5koi2wkjal7cd");
    std::string bodyText(signedPost->HTTPBody()->view());
    // The declared length must be that of the finished body, including the closing boundary.
    EXPECT_EQ(signedPost->valueForHTTPHeaderField("Content-Length"), std::to_string(bodyText.size()));
    EXPECT_EQ(bodyText.rfind("--orer2sa5koi2wkjal7cd\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n1\r\n", 0), 0u);
    std::string blobPart = "--orer2sa5koi2wkjal7cd\r\nContent-Disposition: form-data; name=\"image\"; filename=\"image.png\"\r\n"
                           "Content-Type: png\r\nContent-Transfer-Encoding: binary\r\n\r\n" + image + "\r\n";
    EXPECT_NE(bodyText.find(blobPart), std::string::npos);
    // The blob gets a signature parameter of its own, named after it and computed over its length
    // as decimal text: 1234 bytes give "1234".
    std::string blobSig = OFOAuthSignatureParameter::HMAC_SHA1Signature("1234", "cs&");
    EXPECT_NE(bodyText.find("name=\"image_signature\"\r\n\r\n" + blobSig + "\r\n"), std::string::npos);
    // The closing line is the 20-character boundary with two dashes on each side, 24 in all. The
    // wider slice of 30 then shows the line break before it.
    EXPECT_EQ(bodyText.substr(bodyText.size() - 24), "--orer2sa5koi2wkjal7cd--");
    EXPECT_NE(bodyText.substr(bodyText.size() - 30).find("\r\n--orer"), std::string::npos);

    OFOAuthURLRequest* form = describe("http://api.example.com/v1/f", NSArray::arrayWithObject(p("k", "v")));
    form->setHTTPMethod("POST");
    NSMutableURLRequest* signedForm = form->urlRequestSignedWithSecret("cs&", "PLAINTEXT");
    // A POST without a blob leaves the URL bare and sends its parameters in the body as a form.
    EXPECT_EQ(signedForm->URL(), "http://api.example.com/v1/f");
    EXPECT_EQ(signedForm->valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    std::string formBody(signedForm->HTTPBody()->view());
    EXPECT_EQ(formBody.rfind("k=v&", 0), 0u);
    // The signature comes last. For PLAINTEXT it is the key "cs&", escaped to "cs%26", so the tail
    // has 22 characters.
    EXPECT_EQ(formBody.substr(formBody.size() - 22), "&oauth_signature=cs%26");
}

TEST(OFOAuthStore, ParametersKeysAndNonces) {
    auto* store = NSMakeAutoreleased<OFOAuthCredentialConcreteStore>([](OFOAuthCredentialConcreteStore* s) {
        return s->initWithCredentials(NSDictionary::dictionaryWithEntries(
            {{kOFOAuthCredentialConsumerKey, NSString::stringWithString("ck")},
             {kOFOAuthCredentialConsumerSecret, NSString::stringWithString("c&s")}}));
    });
    store->setSignatureMethod("HMAC-SHA1");
    // Each secret is escaped before they are joined, so the "&" inside "c&s" can't be mistaken for
    // the separator. The separator stays even when there is no token secret.
    EXPECT_EQ(store->signingKey(), "c%26s&");
    NSArray* params = store->oauthParameters();
    std::vector<std::string> names;
    for (NSObject* o : *params) names.push_back(NSCast<OFURLRequestParameter>(o)->name());
    // No token is set yet, so oauth_token is missing from the list instead of being sent empty.
    EXPECT_EQ(names, (std::vector<std::string>{"oauth_consumer_key", "oauth_signature_method", "oauth_timestamp",
                                               "oauth_nonce", "oauth_version"}));
    // Two calls must differ, since a nonce marks a single request. The value has the form of a
    // UUID: 36 characters with dashes at positions 8 and 23, in capitals.
    std::string n1 = store->oauthNonceParameter()->value(), n2 = store->oauthNonceParameter()->value();
    EXPECT_NE(n1, n2);
    ASSERT_EQ(n1.size(), 36u);
    EXPECT_EQ(n1[8], '-');
    EXPECT_EQ(n1[23], '-');
    EXPECT_EQ(n1, [&] { std::string u = n1; std::transform(u.begin(), u.end(), u.begin(), ::toupper); return u; }());
    // NSDate counts from its own reference date, so the offset is added to get Unix time. The two
    // seconds of tolerance allow for a tick between the two readings.
    long now = static_cast<long>(NSDate::timeIntervalSinceReferenceDateNow() + NSTimeIntervalSince1970);
    EXPECT_LE(std::abs(std::stol(store->timestamp()) - now), 2);
    {
        // A game's clock driven behind the machine's (a fixed-step run on a
        // slow machine): the stamp the server checks is still the machine's.
        NSManualClock gameClock(1000000.0);
        EXPECT_LE(std::abs(std::stol(store->timestamp()) - static_cast<long>(std::time(nullptr))), 2);
    }
    store->setRequestToken("rt");
    store->setRequestTokenSecret("r s");
    // With no access token set, the request token's secret completes the key, with its space
    // escaped.
    EXPECT_EQ(store->signingKey(), "c%26s&r%20s");
    store->setAccessToken("at");
    store->setAccessTokenSecret("as");
    // Once both tokens are set, the access token and its secret take precedence over the request
    // token.
    EXPECT_EQ(store->oauthTokenParameter()->value(), "at");
    EXPECT_EQ(store->signingKey(), "c%26s&as");
    store->setAccessToken("");
    // An empty access token counts as none, so the store falls back to the request token, which
    // was never removed.
    EXPECT_EQ(store->oauthTokenParameter()->value(), "rt");
}

TEST(OFOAuthAPI, TokenFlowKeychainAndStatusHandling) {
    HomeFolder home;
    OAuthProvider provider;
    // The trailing slash matters: method names such as "echo" are resolved below this address.
    NSURL* base = url(provider.server.url("/api/"));
    auto* credentials = NSDictionary::dictionaryWithEntries({{kOFOAuthCredentialConsumerKey, NSString::stringWithString("ck")},
                                                             {kOFOAuthCredentialConsumerSecret, NSString::stringWithString("consumer-secret")}});
    // Each call acts like a new launch: a fresh API object reads whatever earlier ones left in the
    // keychain under the same home folder.
    auto makeAPI = [&](NSDictionary* creds) {
        auto* api = NSMakeAutoreleased<OFOAuthAPI>([&](OFOAuthAPI* a) { return a->initWithCredentials(creds, base); });
        api->setOauthRequestTokenURL(url(provider.server.url("/oauth/request_token")));
        api->setOauthGetAccessTokenURL(url(provider.server.url("/oauth/access_token")));
        return api;
    };
    // The listener is registered before the first load with no particular sender, so the list of
    // names checked further down covers the whole login.
    auto* listener = NSCreate<Listener>();
    auto* center = NSNotificationCenter::defaultCenter();
    for (const char* n : {OFOAuthNotificationRequestTokenReceived, OFOAuthNotificationAccessTokenReceived,
                          OFOAuthNotificationAccessTokenRefreshed, OFOAuthNotificationErrorHasOccurred})
        center->addObserver(listener, sel("note:"), n, nullptr);

    OFOAuthAPI* api = makeAPI(credentials);
    EXPECT_FALSE(api->isAuthenticated());
    // Creating the API has already stored the consumer key, which is why the keychain file exists
    // for the check of its mode.
    EXPECT_EQ(api->findValueFromKeychainUsingName("kOFOAuthCredentialConsumerKey"), "ck");
    struct stat st {};
    ASSERT_EQ(::stat(OFOAuthKeychain::path().c_str(), &st), 0);
    // The credential file may be read and written by its owner and by nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    api->createLoaderForRequestToken()->loadSynchronously(true);
    // The reply has to reach both the store in memory and the keychain before the next loader is
    // made, because the next request is signed with this token and its secret.
    EXPECT_EQ(api->getRequestToken(), "rt");
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_request"), "rt");
    api->createLoaderForAccessToken()->loadSynchronously(true);
    EXPECT_TRUE(api->isAuthenticated());
    EXPECT_EQ(api->getAccessToken(), "at");
    // The access token replaces the request token, which is cleared in memory and in the keychain,
    // as it has served its purpose.
    EXPECT_EQ(api->getRequestToken(), "");
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_request"), "");
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access"), "at");
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access_secret"), "ats");
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_session_handle"), "sh");
    // The reply's oauth_expires_in of 3600 seconds sets up the refresh timer with that interval.
    ASSERT_TRUE(api->refreshTimer());
    EXPECT_EQ(api->refreshTimer()->timeInterval(), 3600.0);
    NSTimer* timer = api->refreshTimer();

    // A signed call with the access token, verified by the provider.
    auto* params = NSMutableArray::arrayWithObject(p("name", "Ann & Bob"));
    // The "&" in the name would split the pair if it were sent unescaped, so the echo checks both
    // the signature and the escaping.
    EXPECT_EQ(std::string(api->dataForMethod("echo", params)->view()), "hello Ann & Bob");

    // Refresh: the store moves on, the keychain keeps the earlier token.
    api->automaticallyRefreshAccessToken(nullptr);
    // The refresh runs asynchronously, so the run loop has to turn until its reply has been
    // handled.
    ASSERT_TRUE(spinUntil([&] { return api->getAccessToken() == "at2"; }));
    EXPECT_EQ(api->findValueFromKeychainUsingName("oauth_token_access"), "at");
    // The refresh reply names no expiry, and the timer object must still be the one from the first
    // login.
    EXPECT_EQ(api->refreshTimer(), timer);
    EXPECT_EQ(listener->names, (std::vector<std::string>{OFOAuthNotificationRequestTokenReceived,
                                                         OFOAuthNotificationAccessTokenReceived,
                                                         OFOAuthNotificationAccessTokenRefreshed}));
    EXPECT_TRUE(provider.rejected.empty());

    // Status handling of asynchronous loads.
    struct Case {
        const char* path;
        int successes, failures;
        bool errorNote;
    };
    // Callbacks and the error notification are separate results. 403 fails without a notification,
    // 204 succeeds, 500 fails with one, and a 200 whose body names a problem counts as a success
    // and still posts one.
    for (Case k : {Case{"forbidden", 0, 1, false}, Case{"empty", 1, 0, false}, Case{"broken", 0, 1, true},
                   Case{"problem", 1, 0, true}}) {
        // A new listener for each case starts the counters at zero; the shared one only has its
        // list of names cleared.
        auto* l = NSCreate<Listener>();
        listener->names.clear();
        api->performMethod(k.path, OFInvocation::invocationForTarget(l, sel("done:")),
                           OFInvocation::invocationForTarget(l, sel("fail:")));
        ASSERT_TRUE(spinUntil([&] { return l->successes + l->failures == 1; })) << k.path;
        EXPECT_EQ(l->successes, k.successes) << k.path;
        EXPECT_EQ(l->failures, k.failures) << k.path;
        EXPECT_EQ(listener->names.size(), k.errorNote ? 1u : 0u) << k.path;
    }
    EXPECT_EQ(api->getAccessToken(), "at2");  // a problem changes no token
    EXPECT_THROW(api->createLoaderForMethod("", url("http://h.example.com"), nullptr, "GET", nullptr, nullptr), NSException);

    // A later launch keeps the stored tokens, also when the consumer key item
    // is missing (a kill can leave that); another consumer key discards them.
    timer->invalidate();
    // This launch gets "at" and not "at2", because the refreshed token was kept in memory and not
    // written to the keychain.
    OFOAuthAPI* again = makeAPI(credentials);
    EXPECT_EQ(again->getAccessToken(), "at");
    again->removeValueFromKeychainUsingName("kOFOAuthCredentialConsumerKey");
    OFOAuthAPI* keyLost = makeAPI(credentials);
    EXPECT_EQ(keyLost->getAccessToken(), "at");
    // The launch that found no consumer key has written it again, so a later launch can compare
    // its own key with it.
    EXPECT_EQ(keyLost->findValueFromKeychainUsingName("kOFOAuthCredentialConsumerKey"), "ck");
    auto* otherKey = NSDictionary::dictionaryWithEntries(
        {{kOFOAuthCredentialConsumerKey, NSString::stringWithString("ck2")},
         {kOFOAuthCredentialConsumerSecret, NSString::stringWithString("consumer-secret")}});
    // Only the consumer key differs here, not the secret, so it is the key alone that makes the
    // launch drop the stored tokens.
    OFOAuthAPI* changed = makeAPI(otherKey);
    EXPECT_FALSE(changed->isAuthenticated());
    EXPECT_EQ(changed->getAccessToken(), "");
    for (const char* item : {"oauth_token_request", "oauth_token_request_secret", "oauth_token_access",
                             "oauth_token_access_secret", "oauth_session_handle"})
        EXPECT_EQ(changed->findValueFromKeychainUsingName(item), "") << item;
    EXPECT_EQ(changed->findValueFromKeychainUsingName("kOFOAuthCredentialConsumerKey"), "ck2");
    // This time the stored key already matches "ck2", so nothing is discarded now; the tokens must
    // really have been removed by the launch before.
    EXPECT_FALSE(makeAPI(otherKey)->isAuthenticated()) << "the next launch too";
    // A login gets new ones.
    changed->createLoaderForRequestToken()->loadSynchronously(true);
    // The provider hands out the same "rt" and "at" as before, so the empty values checked above
    // are what show that the old items had gone.
    changed->createLoaderForAccessToken()->loadSynchronously(true);
    EXPECT_EQ(changed->findValueFromKeychainUsingName("oauth_token_request"), "");
    EXPECT_EQ(changed->findValueFromKeychainUsingName("oauth_token_access"), "at");
    center->removeObserver(listener);
}

// A reply longer than a request holds (sent in pieces, as a streamed reply
// arrives) ends in one failure instead of being gathered whole.
TEST(OFOAuthAPI, AnOverlongReplyFailsOnceAtTheBound) {
    HomeFolder home;
    OAuthProvider provider;
    // One MiB above the bound, so the limit is reached while the server still has data to send.
    const std::size_t sent = OFMaxResponseDataLength + (1u << 20);
    provider.server.handle("/api/huge", [=](auto&, auto& c) {
        if (!c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        // Chunk sizes are written in hexadecimal: 10000 is 65536, the same as the 1 << 16 bytes of
        // data that follow. Changing one means changing the other.
        const std::string framed = "10000\r\n" + std::string(1 << 16, 'h') + "\r\n";
        // With the 32 MiB bound this makes 33 MiB in pieces of 64 KiB, or 528 chunks. A failed
        // send ends the handler early, as the client may have closed the connection by then.
        for (std::size_t n = 0; n < sent; n += 1 << 16)
            if (!c.send(framed)) return;
        c.send("0\r\n\r\n");
    });
    auto* credentials = NSDictionary::dictionaryWithEntries({{kOFOAuthCredentialConsumerKey, NSString::stringWithString("ck")},
                                                             {kOFOAuthCredentialConsumerSecret, NSString::stringWithString("consumer-secret")}});
    auto* api = NSMakeAutoreleased<OFOAuthAPI>(
        [&](OFOAuthAPI* a) { return a->initWithCredentials(credentials, url(provider.server.url("/api/"))); });
    auto* l = NSCreate<Listener>();
    api->performMethod("huge", OFInvocation::invocationForTarget(l, sel("done:")),
                       OFInvocation::invocationForTarget(l, sel("fail:")));
    // Waits for at least one callback, not exactly one, so that a second one reaches the checks
    // below instead of ending in a timeout.
    ASSERT_TRUE(spinUntil([&] { return l->successes + l->failures > 0; }, 60));
    // The condition is never true, so this turns the run loop for its full half second and a late
    // second callback would still be counted.
    spinUntil([] { return false; }, 0.5);  // anything still on its way arrives
    EXPECT_EQ(l->successes, 0);
    ASSERT_EQ(l->failures, 1);
    // The listener's reference has kept the loader alive since the callback, so its error and its
    // partial data can still be read.
    auto* loader = NSCast<OFOAuthAPIRequestLoader>(l->failed.get());
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->error(), nullptr);
    EXPECT_EQ(loader->error()->code(), NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(loader->error()->localizedDescription(), "The reply is larger than the 32 MiB a request holds in memory");
    // What was gathered before the failure must stay within the bound as well.
    EXPECT_LE(loader->data()->length(), OFMaxResponseDataLength);
}

// The credential file is rewritten by launches and token replies while the
// process is killed at random moments: every kill leaves the consumer key and
// a token with its own secret, and the next launch is still signed in.
TEST(OFOAuthAPI, KilledWhileWritingTheKeychainKeepsEveryCredential) {
    HomeFolder home;
    // The test makes no provider and starts no load; the base address only serves to construct the
    // API.
    NSURL* base = url("http://127.0.0.1:9/api/");
    auto* credentials = NSDictionary::dictionaryWithEntries({{kOFOAuthCredentialConsumerKey, NSString::stringWithString("ck")},
                                                             {kOFOAuthCredentialConsumerSecret, NSString::stringWithString("cs")}});
    auto makeAPI = [&] {
        return NSMakeAutoreleased<OFOAuthAPI>([&](OFOAuthAPI* a) { return a->initWithCredentials(credentials, base); });
    };
    // Stores a first pair, so the child's first launch already finds a token to rewrite.
    makeAPI()->setAccessTokenAndSecret("at0", "as0");
    // A fixed seed repeats the same sequence of delays on each run, though the point each kill
    // hits still depends on scheduling.
    std::mt19937 random(29);
    for (int kill = 0; kill < 10; ++kill) {
        // The child reports through this pipe once it has finished a full round, so the kill falls
        // into running rewrites and not into the start of the process.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The loop has no exit: the child ends only by the signal, so it never returns into
            // the test framework's code.
            for (int i = 1;; ++i) {
                // Drained at the end of each round; otherwise the autoreleased API objects would
                // pile up for as long as the loop runs.
                NSAutoreleasePool pool;
                OFOAuthAPI* api = makeAPI();
                // The token replies of a login: request token, then access token.
                NSNotificationCenter::defaultCenter()->postNotificationName(
                    OFOAuthNotificationRequestTokenReceived, nullptr,
                    NSDictionary::dictionaryWithEntries({{"oauth_token", NSString::stringWithString("rt")},
                                                         {"oauth_token_secret", NSString::stringWithString("rs")}}));
                // Token and secret carry the same number, so a mixed pair such as "at7" with "as6"
                // can be told apart afterwards.
                api->setAccessTokenAndSecret("at" + std::to_string(i), "as" + std::to_string(i));
                // Written once, after the first complete round. The odd cast discards the result
                // without a warning about an unused value.
                if (i == 1) (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        char c;
        // The parent closed its own writing end first, so if the child dies early the read returns
        // 0 and the assertion fails instead of blocking.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        // Waits between 0 and 20 milliseconds, to spread the kills over different points of the
        // rewriting.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting reaps the child and makes sure it has stopped writing before the parent opens
        // the same keychain file.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // The launch after the kill, reading the file just as the child left it. Its checks accept
        // the token of any round but not a missing one.
        OFOAuthAPI* next = makeAPI();
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_EQ(next->findValueFromKeychainUsingName("kOFOAuthCredentialConsumerKey"), "ck");
        ASSERT_TRUE(next->isAuthenticated());
        const std::string token = next->getAccessToken();
        ASSERT_EQ(token.substr(0, 2), "at");
        // Takes the number behind "at" and expects the same one behind "as": "at12" needs "as12".
        // A token saved without its own secret would fail here.
        EXPECT_EQ(next->findValueFromKeychainUsingName("oauth_token_access_secret"), "as" + token.substr(2));
    }
}

}  // namespace oauth_test
