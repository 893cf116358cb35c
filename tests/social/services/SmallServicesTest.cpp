// The server time, the ticker, the linked credentials and the server's
// notices: their requests and the fields their replies give.
#include "OFHttpBasicCredential.h"
#include "OFServerNotification.h"
#include "OFServerNotificationService.h"
#include "OFTicker.h"
#include "OFTickerService.h"
#include "OFTimeStamp.h"
#include "OFTimeStampService.h"
#include "OFUserService.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialService.h"
#include "OFXmlElement.h"
#include "ServiceFixture.h"

namespace {

using P = SocialTestServer::Params;

// Tests four small services from two sides: what they send and what they make of a reply. The
// fixture starts the services around each test. One test runs a table of calls through
// checkRequests, while another skips the network and feeds XML text through the map of element
// names each service knows. The last test stands outside the fixture and starts and stops the
// notice service itself, since it also checks the state before the start and after the stop.
class SmallServicesTest : public ServiceFixture {
protected:
    // The base fixture is set up before the first service starts, and TearDown ends it after the
    // last one has stopped, so the services live wholly inside the fixture's life.
    void SetUp() override {
        ServiceFixture::SetUp();
        OFTimeStampService::initializeService();
        OFTickerService::initializeService();
        OFUsersCredentialService::initializeService();
        OFUserService::initializeService();
    }
    void TearDown() override {
        OFTimeStampService::shutdownService();
        OFTickerService::shutdownService();
        OFUsersCredentialService::shutdownService();
        OFUserService::shutdownService();
        ServiceFixture::TearDown();
    }
};

// Parses the text into an element and turns its children into resources, using only the map of the
// service passed in. The caller must therefore pick the service that knows the elements in the
// text; http_basic_credential, for example, is read through OFUserService.
OFPaginatedSeries* smallServicesReadWith(OFService* service, const std::string& xml) {
    return OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()),
                                        service->knownResources());
}

TEST_F(SmallServicesTest, Requests) {
    using C = OFUsersCredentialService;
    // Each row gives a label, the call, then the expected method, path, parameters, type and
    // notice. Rows where the caller tells a failure pass one more true to the service and end with
    // true. A false flag is sent as "0", not left out, and getIndex names its parameters
    // differently with one flag than with two. An empty picture type selects http_basic, and an
    // upload without an image still posts, with an empty uploaded_profile_picture.
    checkRequests({
        {"server time", [](ServiceCaller* c) { OFTimeStampService::getServerTime(c->onSuccess(), c->onFailure()); },
         "GET", "/server_timestamp", P{}, 0, ""},
        {"tickers", [](ServiceCaller* c) { OFTickerService::getPage(2, c->onSuccess(), c->onFailure()); },
         "GET", "/tickers.xml", P{{"page", "2"}}, 3, ""},
        {"linked credentials", [](ServiceCaller* c) { C::getIndex(c->onSuccess(), c->onFailure(), false); },
         "GET", "/users_credentials", P{{"only_include_linked_credentials", "0"}, {"user_id", "me"}}, 0, ""},
        {"unlinked friends' credentials", [](ServiceCaller* c) { C::getIndex(c->onSuccess(), c->onFailure(), true, false); },
         "GET", "/users_credentials",
         P{{"only_include_not_linked_credentials", "1"}, {"only_include_friends_credentials", "0"}, {"user_id", "me"}}, 2, "Downloaded"},
        {"import friends", [](ServiceCaller* c) { C::importFriendsFromCredentialType("twitter", c->onSuccess(), c->onFailure()); },
         "GET", "/users_credentials/import_friends", P{{"credential_name", "twitter"}, {"user_id", "me"}}, 0, ""},
        {"picture credentials", [](ServiceCaller* c) { C::getProfilePictureCredentialsForLocalUser(c->onSuccess(), c->onFailure()); },
         "GET", "/profile_picture", P{}, 0, ""},
        {"picture credentials, the caller telling a failure",
         [](ServiceCaller* c) { C::getProfilePictureCredentialsForLocalUser(c->onSuccess(), c->onFailure(), true); },
         "GET", "/profile_picture", P{}, 0, "", true},
        {"refresh picture", [](ServiceCaller* c) { C::requestProfilePictureUpdateForLocalUser(c->onSuccess(), c->onFailure()); },
         "POST", "/profile_picture/refresh", P{}, 0, ""},
        {"refresh picture, the caller telling a failure",
         [](ServiceCaller* c) { C::requestProfilePictureUpdateForLocalUser(c->onSuccess(), c->onFailure(), true); },
         "POST", "/profile_picture/refresh", P{}, 0, "", true},
        {"select, empty type", [](ServiceCaller* c) { C::selectProfilePictureSourceForLocalUser("", c->onSuccess(), c->onFailure()); },
         "POST", "/profile_picture/select/http_basic", P{}, 0, ""},
        {"select facebook, the caller telling a failure",
         [](ServiceCaller* c) { C::selectProfilePictureSourceForLocalUser("fbconnect", c->onSuccess(), c->onFailure(), true); },
         "POST", "/profile_picture/select/fbconnect", P{}, 0, "", true},
        {"upload, no image", [](ServiceCaller* c) { C::uploadProfilePictureLocalUser(nullptr, c->onSuccess(), c->onFailure()); },
         "POST", "/profile_picture/select/http_basic", P{{"uploaded_profile_picture", ""}}, 0, ""},
        {"upload, no image, the caller telling a failure",
         [](ServiceCaller* c) { C::uploadProfilePictureLocalUser(nullptr, c->onSuccess(), c->onFailure(), true); },
         "POST", "/profile_picture/select/http_basic", P{{"uploaded_profile_picture", ""}}, 0, "", true},
    });
}

TEST_F(SmallServicesTest, RepliesFillTheirFields) {
    // The second entry carries a word instead of a time, to show that one bad field spoils neither
    // its own entry nor its neighbour.
    OFPaginatedSeries* times = smallServicesReadWith(
        OFTimeStampService::sharedInstance(),
        "<resources><server_timestamp><timestamp>2026-12-12T22:00:00Z</timestamp><seconds_since_epoch>1797112800"
        "</seconds_since_epoch></server_timestamp><server_timestamp><timestamp>yesterday</timestamp>"
        "<seconds_since_epoch>12</seconds_since_epoch></server_timestamp></resources>");
    ASSERT_TRUE(times) << "an unreadable time does not refuse the reply";
    ASSERT_EQ(times->count(), 2u);
    auto* good = static_cast<OFTimeStamp*>(times->objectAtIndex(0));
    ASSERT_TRUE(good->time());
    EXPECT_EQ(good->timeAsString(), "2026-12-12T22:00:00Z");
    // Both fields name the same moment: 20799 days of 86400 seconds reach 2026-12-12, and 22 hours
    // add 79200, which makes 1797112800.
    EXPECT_EQ(good->secondsSinceEpoch(), 1797112800);
    auto* bad = static_cast<OFTimeStamp*>(times->objectAtIndex(1));
    // The text "yesterday" leaves the time null, so users of time() must check it. The seconds
    // come from their own element and still read as 12.
    EXPECT_EQ(bad->time(), nullptr);
    EXPECT_EQ(bad->secondsSinceEpoch(), 12);

    // The two flags follow different rules: "1" is enough for is_linked, but not for
    // has_global_permissions, which the twitter entry shows.
    OFPaginatedSeries* creds = smallServicesReadWith(
        OFUsersCredentialService::sharedInstance(),
        "<resources><users_credential><credential_type>fbconnect</credential_type><has_global_permissions>true"
        "</has_global_permissions><is_linked>1</is_linked></users_credential><users_credential><credential_type>twitter"
        "</credential_type><has_global_permissions>1</has_global_permissions></users_credential></resources>");
    ASSERT_TRUE(creds);
    auto* fb = static_cast<OFUsersCredential*>(creds->objectAtIndex(0));
    EXPECT_TRUE(fb->isFacebook());
    EXPECT_TRUE(fb->hasGlobalPermissions());
    EXPECT_TRUE(fb->isLinked());
    auto* tw = static_cast<OFUsersCredential*>(creds->objectAtIndex(1));
    EXPECT_TRUE(tw->isTwitter());
    EXPECT_FALSE(tw->hasGlobalPermissions()) << "only the exact text \"true\"";
    // The last row is a type without a display name: it gives an empty string, not the type's own
    // text.
    struct Name {
        const char* type;
        const char* shown;
    } names[] = {{"fbconnect", "Facebook"}, {"twitter", "Twitter"}, {"http_basic", "Email & Password"}, {"myspace", ""}};
    for (const Name& n : names) EXPECT_EQ(OFUsersCredential::getDisplayNameForCredentialType(n.type), n.shown) << n.type;

    // Here "1" does mean true for verified, unlike has_global_permissions above. The second entry
    // has no email, and its flag must be read all the same.
    OFPaginatedSeries* mail = smallServicesReadWith(
        OFUserService::sharedInstance(),
        "<resources><http_basic_credential><email>a@b.c</email><verified>0</verified></http_basic_credential>"
        "<http_basic_credential><verified>1</verified></http_basic_credential></resources>");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(static_cast<OFHttpBasicCredential*>(mail->objectAtIndex(0))->verified());
    EXPECT_EQ(static_cast<OFHttpBasicCredential*>(mail->objectAtIndex(0))->email(), "a@b.c");
    EXPECT_TRUE(static_cast<OFHttpBasicCredential*>(mail->objectAtIndex(1))->verified());
}

// The notices the server attaches to replies have a service of their own:
// one instance while it lives, which knows their element only, and the
// notices read with its map name it as theirs.
TEST(ServerNotificationService, IsTheHomeOfTheNoticesInReplies) {
    // Without the fixture, the test needs a pool of its own; it stays open until the last check on
    // the notice.
    NSAutoreleasePool pool;
    // Holds only if whatever ran earlier in this process left no instance behind.
    ASSERT_EQ(OFServerNotificationService::sharedInstance(), nullptr);
    OFServerNotificationService::initializeService();
    OFServerNotificationService* service = OFServerNotificationService::sharedInstance();
    ASSERT_NE(service, nullptr);
    // A second start must keep the first instance, so the pointer taken above stays the current
    // one.
    OFServerNotificationService::initializeService();
    EXPECT_EQ(OFServerNotificationService::sharedInstance(), service);

    const OFResourceMap& map = service->knownResources();
    ASSERT_EQ(map.size(), 1u);
    ASSERT_TRUE(map.contains("server_notification"));
    EXPECT_EQ(map.at("server_notification"), OFServerNotification::staticClass());
    const std::string xml = "<server_notification><text>Top ten!</text><score>42</score></server_notification>";
    // The cast gives null both for a failed parse and for a resource of another class, so the one
    // check below covers both.
    auto* notice = dynamic_cast<OFServerNotification*>(
        OFResource::parseResource(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()), map));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Top ten!");
    // The score stays text, so it is compared with a string and not a number.
    EXPECT_EQ(notice->score(), "42");
    EXPECT_EQ(notice->service(), service);

    // The notice outlives its service here. Its service() must then answer null, not the pointer
    // it gave a moment ago.
    OFServerNotificationService::shutdownService();
    EXPECT_EQ(OFServerNotificationService::sharedInstance(), nullptr);
    EXPECT_EQ(notice->service(), nullptr);
}

}  // namespace
