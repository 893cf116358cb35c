// Banners that wait: a request banner until its request ends (over loopback
// HTTP, passing the result on unchanged) and an achievement banner until its
// icon has downloaded.
#include <atomic>

#include "BannerFixture.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFOAuthCredentialConcreteStore.h"
#include "HTTPTestServer.h"
#include "ImageFixtures.h"
#include "OFAchievementNotificationView.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFUnlockedAchievementNotificationData.h"

namespace {

// Target for both of a loader's invocations. Each callback adds one entry to both vectors, so
// calls[i] and results[i] belong to the same call. The results are plain pointers that are not
// retained here: compare them for identity, don't read through them later.
class ResultRecorder : public NSObject {
    NS_CLASS(ResultRecorder, NSObject)
public:
    std::vector<std::string> calls;
    std::vector<NSObject*> results;
    void succeeded(NSObject* r) { calls.push_back("success"), results.push_back(r); }
    void failed(NSObject* r) { calls.push_back("failure"), results.push_back(r); }
};
// The tests reach these methods through sel("succeeded:") and sel("failed:"), so the strings here
// must match those, colon included.
NS_IMPLEMENT_CLASS(ResultRecorder, NSObject, cls.method("succeeded:", &ResultRecorder::succeeded);
                   cls.method("failed:", &ResultRecorder::failed);)

using WaitingBanners = BannerFixture;

// A request signed with a consumer's credentials, to a loopback URL.
OFOAuthAPIRequestLoader* loaderFor(const std::string& url) {
    OFOAuthAPIRequestLoader* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>(
        [&](OFOAuthAPIRequestLoader* l) { return l->initWithURL(NSURL::URLWithString(url)); });
    // A null loader goes back to the caller before any credentials are set on it.
    if (!loader) return nullptr;
    // The key and secret are arbitrary: the handlers in these tests ignore the request they get,
    // so no signature is checked.
    OFOAuthCredentialConcreteStore* store =
        NSMakeAutoreleased<OFOAuthCredentialConcreteStore>([](OFOAuthCredentialConcreteStore* s) {
            return s->initWithCredentials(NSDictionary::dictionaryWithEntries(
                {{kOFOAuthCredentialConsumerKey, NSString::stringWithString("ck")},
                 {kOFOAuthCredentialConsumerSecret, NSString::stringWithString("cs")}}));
        });
    store->setSignatureMethod("HMAC-SHA1");
    loader->setCredentials(store);
    return loader;
}

}  // namespace

TEST_F(WaitingBanners, ARequestBannerAppearsWhenItsRequestEndsAndPassesTheResultOn) {
    // The answer waits until the test has looked, so that the request has
    // surely not ended then.
    std::atomic<bool> answer{false};
    HTTPTestServer server;
    // The handler polls the flag while the test goes on running, hence the atomic. The flag is
    // declared before the server and so outlives it. The wait also ends when pause() returns
    // false, not only when the test answers.
    server.handle("/scores", [&answer](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        while (!answer && c.pause(0.005)) {
        }
        c.respond(200, "<resources/>", {{"Content-Type", "application/xml"}});
    });
    struct Case {
        const char* name;
        std::string url;
        const char* outcome;
        bool failureIcon;
    };
    // Nothing listens on port 1 of the loopback: the connection is refused.
    for (const Case& c : {Case{"success", server.url("/scores"), "success", false},
                          Case{"failure", "http://127.0.0.1:1/scores", "failure", true}}) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the first case's "success" can't satisfy the wait or
        // the comparison in the second.
        ResultRecorder* recorder = NSCreate<ResultRecorder>();
        OFOAuthAPIRequestLoader* loader = loaderFor(c.url);
        ASSERT_TRUE(loader);
        // Both outcomes go to one recorder, so a wrong outcome shows up as a wrong string below
        // and not as a wait that runs out.
        loader->setSuccessInvocation(OFInvocation::invocationForTarget(recorder, sel("succeeded:")));
        loader->setFailureInvocation(OFInvocation::invocationForTarget(recorder, sel("failed:")));
        OFNotification::sharedInstance()->showBackgroundNoticeForLoader(
            loader, OFNotificationData::dataWithText("Submitted Achievements To Server", 6, 1));
        // The first case leaves the flag true. The refused connection never reaches the handler,
        // so only the first case depends on the value.
        answer = false;
        driver_->runReady();
        // A refused connection may have ended already; an unanswered request has not.
        if (recorder->calls.empty()) {
            EXPECT_TRUE(banners<OFNotificationView>().empty()) << "not before the request ends";
        }
        answer = true;
        ASSERT_TRUE(spinUntil(*driver_, [&] { return !recorder->calls.empty(); }));
        // Comparing the whole vector also catches a callback that comes twice, or a success and a
        // failure for one request.
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.outcome});
        // The invocations hand over the loader itself, so the pointers are compared.
        EXPECT_EQ(recorder->results, std::vector<NSObject*>{loader}) << "the result handed on unchanged";
        auto shown = banners<OFNotificationView>();
        ASSERT_EQ(shown.size(), 1u);
        // The indicator shows only on failure: in the success case failureIcon is false, so
        // isHidden() must be true.
        EXPECT_EQ(shown[0]->statusIndicator()->isHidden(), !c.failureIcon);
        if (c.failureIcon) {
            EXPECT_EQ(shown[0]->statusIndicator()->defaultImage(),
                      OFImageLoader::loadImage(OFNotificationView::kFailureStatus));
        }
        EXPECT_DOUBLE_EQ(shown[0]->notificationDuration(), 2.0);
        // Three seconds outlast the banner's two. The screen must be empty again, because the next
        // case expects exactly one banner.
        driver_->advance(3);
        EXPECT_TRUE(banners<OFNotificationView>().empty());
    }
}

TEST_F(WaitingBanners, ARefusedNoticeStillStartsItsRequest) {
    HTTPTestServer server;
    server.handle("/scores", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) { c.respond(200, "ok"); });
    ResultRecorder* recorder = NSCreate<ResultRecorder>();
    OFOAuthAPIRequestLoader* loader = loaderFor(server.url("/scores"));
    loader->setSuccessInvocation(OFInvocation::invocationForTarget(recorder, sel("succeeded:")));
    // Nothing in this test starts the loader itself, so the hit counted below can only come from
    // this call.
    OFNotification::sharedInstance()->showBackgroundNoticeForLoader(
        loader, OFNotificationData::dataWithText("Submitted High Scores", 4, 1));
    // Checked before the driver spins: the refusal is recorded during the call, not when the
    // request ends.
    EXPECT_EQ(delegate_.disallowed, std::vector<std::string>{"Submitted High Scores"});
    ASSERT_TRUE(spinUntil(*driver_, [&] { return !recorder->calls.empty(); }));
    // Exactly one hit: the refusal neither drops the request nor sends it twice.
    EXPECT_EQ(server.hits("/scores"), 1);
    EXPECT_TRUE(banners<OFNotificationView>().empty());
}

TEST_F(WaitingBanners, AnAchievementBannerWaitsForItsIcon) {
    HTTPTestServer server;
    std::atomic<bool> release{false};
    // 8 x 8 pixels of 4 bytes make the 256 bytes, each set to 180.
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(8, 8, std::vector<uint8_t>(256, 180));
    server.handle("/icon.png", [&](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        while (!release && !c.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Built from the iterators because PNG data contains zero bytes, which would cut short a
        // string made from a plain char pointer.
        c.respond(200, std::string(png.begin(), png.end()), {{"Content-Type", "image/png"}});
    });
    // An achievement the bundle has no picture for.
    OFNotification::sharedInstance()->showAchievementNotice(
        achievement("2000001", "Night owl", 15, server.url("/icon.png")), 100.0);
    driver_->runReady();
    // The condition never holds, so this spins for the whole 0.3 and gives a banner that doesn't
    // wait the time to appear. The result is ignored on purpose.
    spinUntil(*driver_, [] { return false; }, 0.3);
    EXPECT_TRUE(banners<OFAchievementNotificationView>().empty()) << "waiting for the icon";
    release = true;
    ASSERT_TRUE(spinUntil(*driver_, [&] { return banners<OFAchievementNotificationView>().size() == 1; }));
    OFAchievementNotificationView* banner = banners<OFAchievementNotificationView>()[0];
    UIImage* shown = banner->notificationImage()->image();
    // During a cross-fade the new picture may still be in imageFadingIn(), so that one is
    // preferred when present.
    if (UIImage* fading = banner->notificationImage()->imageFadingIn()) shown = fading;
    ASSERT_TRUE(shown);
    // A non-null image is not proof enough, since the default picture would pass that check too.
    EXPECT_NE(shown, banner->notificationImage()->defaultImage()) << "the downloaded icon";
    EXPECT_EQ(banner->notificationImage()->imageDownloadInvocation(), nullptr);
}
