// What the Connect dialogs read from pages: the "fbconnect:" answers, only
// from the login host's documents, the auth token of a success address, and
// the session a token exchange answers.
#include <gtest/gtest.h>

#include "FacebookTestSupport.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFFBConnectAnswer.h"

using Kind = OFFBConnectAnswer::Kind;

// An "fbconnect:" address is believed when the main document asked for it and that document has
// the scheme, host and port of the configured login address. Otherwise it is Refused, while an
// address of any other scheme is NotAnAnswer wherever it comes from.
TEST(FacebookConnectAnswer, AnswersCountOnlyFromTheLoginHostsDocuments) {
    fbtest::Home home;
    OFSettings::instance()->setDefaultTag("facebook-login-url", "https://m.social.test/");
    struct Case {
        const char* url;
        const char* document;
        Kind kind;
        bool fromMainDocument = true;  // false: a frame inside the page, or a redirect
    };
    const Case cases[] = {
        {"fbconnect://success?auth_token=T", "https://m.social.test/login.php", Kind::Success},
        {"fbconnect://success?auth_token=T", "https://m.social.test/login.php", Kind::Refused, false},
        {"fbconnect:cancel", "https://m.social.test/login.php", Kind::Refused, false},
        {"https://m.social.test/home.php", "https://m.social.test/", Kind::NotAnAnswer, false},
        {"FBConnect:success", "https://M.Social.Test:443/connect/prompt_permission.php", Kind::Success},
        {"fbconnect:cancel", "https://m.social.test/login.php", Kind::Cancel},
        {"fbconnect:cancel?x=1", "https://m.social.test/", Kind::Cancel},
        {"fbconnect://success?auth_token=T", "https://evil.test/login.php", Kind::Refused},
        {"fbconnect://success?auth_token=T", "http://m.social.test/login.php", Kind::Refused},
        {"fbconnect://success?auth_token=T", "https://m.social.test:8443/login.php", Kind::Refused},
        {"fbconnect://success?auth_token=T", "https://m.social.test.evil.test/", Kind::Refused},
        {"fbconnect:success", "", Kind::Refused},
        {"fbconnect:success", "file:///m.social.test/login.php", Kind::Refused},
        {"https://m.social.test/home.php", "https://evil.test/", Kind::NotAnAnswer},
        {"fbconnectx:success", "https://m.social.test/", Kind::NotAnAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " from " + c.document);
        EXPECT_EQ(OFFBConnectAnswer::classify(c.url, c.document, c.fromMainDocument), c.kind);
    }
}

// The value ends at "&" or "#". The name has to stand in the query, so a token placed in the
// fragment is not found, and an empty value counts as no token.
TEST(FacebookConnectAnswer, TheTokenIsTheQueryTextAfterAuthToken) {
    struct Case {
        const char* url;
        const char* token;  // nullptr: none
    };
    const Case cases[] = {
        {"fbconnect://success?auth_token=T&x=y", "T"},
        {"fbconnect://success?x=y&auth_token=abc-123", "abc-123"},
        {"fbconnect://success?auth_token=T#frag", "T"},
        {"fbconnect://success?x=y", nullptr},
        {"fbconnect://success?auth_token=&x=y", nullptr},
        {"fbconnect://success", nullptr},
        {"fbconnect://success#auth_token=T", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Preset to a known text so that the last check can show that a failed read leaves the
        // caller's string alone.
        std::string token = "unchanged";
        EXPECT_EQ(OFFBConnectAnswer::authToken(c.url, &token), c.token != nullptr);
        EXPECT_EQ(token, c.token ? c.token : "unchanged");
    }
}

TEST(FacebookConnectAnswer, SessionRepliesGiveUserKeySecretAndExpiry) {
    // A null argument leaves its key out of the reply, which is a different case from sending "0".
    auto reply = [](const char* uid, const char* key, const char* expires) {
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        if (uid) d->setObject(NSString::stringWithString(uid), "uid");
        if (key) d->setObject(NSString::stringWithString(key), "session_key");
        d->setObject(NSString::stringWithString("s3"), "secret");
        if (expires) d->setObject(NSString::stringWithString(expires), "expires");
        return d;
    };
    struct Case {
        const char* name;
        // Typed as the base class so that a row can also hold a plain string in place of a
        // dictionary.
        NSObject* reply;
        bool ok;
        // User ids need 64 bits: 100000000000123 is far beyond the 32-bit limit of 4294967295.
        uint64_t uid;
        double expires;  // 0: none
    };
    // A session needs a positive whole user number and a key. "12a" is rejected outright and not
    // read as 12. An expiry of "0" and a missing one both mean that the session has no expiry
    // date.
    const Case cases[] = {
        // A float would round this to a multiple of 128 seconds.
        {"expiry to the second", reply("100000000000123", "k", "1700000077"), true, 100000000000123ull, 1700000077},
        {"no expiry", reply("5", "k", "0"), true, 5, 0},
        {"expiry missing", reply("5", "k", nullptr), true, 5, 0},
        {"no user", reply(nullptr, "k", "0"), false, 0, 0},
        {"zero user", reply("0", "k", "0"), false, 0, 0},
        {"user not a number", reply("12a", "k", "0"), false, 0, 0},
        {"negative user", reply("-5", "k", "0"), false, 0, 0},
        {"no key", reply("5", nullptr, "0"), false, 0, 0},
        {"not a dictionary", NSString::stringWithString("5"), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OFFBConnectAnswer::Session s;
        ASSERT_EQ(OFFBConnectAnswer::sessionFromReply(c.reply, &s), c.ok);
        // For a rejected reply the return value is the whole result; the session's fields are not
        // looked at.
        if (!c.ok) continue;
        EXPECT_EQ(s.uid, c.uid);
        EXPECT_EQ(s.key, "k");
        EXPECT_EQ(s.secret, "s3");
        if (c.expires) {
            // The date is dereferenced on the next line, so an absent one has to end the test
            // here.
            ASSERT_TRUE(s.expires);
            EXPECT_EQ(s.expires->timeIntervalSince1970(), c.expires);
        } else {
            EXPECT_FALSE(s.expires);
        }
    }
}
