/*
 * Fetches the feed, has the delegate turn its items into views, and then fills the ad slots among
 * them from a second request. refresh starts the feed request; its reply goes through
 * onResponseJSON to buildItems, or waits in itemsWaiting_ until webViewCacheItemReady has read a
 * configuration. buildItems shows the feed with its slots still empty and asks for as many ads as
 * there are slots; the answer ends in placeAds, which edits feedItems_ in place. Replies are
 * matched by identity against the current request, so answers to replaced requests are dropped.
 * Once detach has cleared the delegate, refreshes and configuration updates do nothing.
 */
#include "OFGameFeedContent.h"

#include <unordered_set>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "OFEventLog.h"
#include "OFEventLogFrequency.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedContentDelegate.h"
#include "OFHTTPRequest.h"
#include "OFJsonCoder.h"
#include "OFReachability.h"
#include "OFResourceRequest.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "OFWebViewCacheLoader.h"
#include "OFWebViewManifestService.h"
#include "UIKit/UIView.h"
#include "VuzoVedev.h"

// The names are looked up at run time: the one given to sel() in refresh has to match its entry
// here, colon included.
NS_IMPLEMENT_CLASS(OFGameFeedContent, NSObject,
    cls.method("onFeedRequestResponse:", &OFGameFeedContent::onFeedRequestResponse);
    cls.method("requestFinished:", &OFGameFeedContent::requestFinished);
    cls.method("requestFailed:", &OFGameFeedContent::requestFailed);
)

namespace {

double gameFeedContentNow() { return NSDate::timeIntervalSinceReferenceDateNow(); }

std::string setting(const std::string& key) {
    OFSettings* settings = OFSettings::instance();
    return settings ? settings->getSetting(key) : std::string();
}

// The setting as an absolute URL ending in "/" for appending paths.
std::string baseURL(const std::string& key) {
    NSURL* url = NSURL::URLWithString(setting(key));
    if (!url) return "";
    std::string text = url->absoluteString();
    if (!text.empty() && text.back() != '/') text += '/';
    return text;
}

NSObject* readJsonFile(const std::string& path) {
    NSData* data = NSData::dataWithContentsOfFile(path);
    return data ? OFJsonCoder::decodeJsonFromData(data) : nullptr;
}

}  // namespace

bool OFGameFeedContent::initWithDelegate(OFGameFeedContentDelegate* delegate, NSMutableDictionary* customization,
                                         const std::string& testConfigFilename, const std::string& testFeedFilename) {
    if (!NSObject::init()) return false;
    delegate_ = delegate;
    // A dictionary passed in is held, not copied, so the defaults added later show up in the
    // caller's object too.
    customization_ = customization ? customization : NSMutableDictionary::dictionaryWithCapacity(10);
    testConfigFilename_ = testConfigFilename;
    testFeedFilename_ = testFeedFilename;
    // An empty configuration stands in until the file is read. configurationData() and layouts()
    // follow the pointer unchecked and rely on it, while ready() stays false.
    configuration_ = Ref<OFGameFeedConfiguration>::adopt(NSMake<OFGameFeedConfiguration>(
        [](OFGameFeedConfiguration* c) { return c->initWithJson(nullptr, {}, VuzoVedev::releaseVersionString()); }));
    if (!testConfigFilename_.empty()) {
        // The timer's block holds a plain pointer to this object, which is why detach has to
        // invalidate the timer before the object goes away.
        testConfigTimer_ = NSTimer::scheduledTimerWithTimeInterval(0.1, false, [this](NSTimer*) {
            testConfigTimer_ = nullptr;
            webViewCacheItemReady(testConfigFilename_);
        });
    } else {
        OFWebViewManifestService::trackPath(kConfigPath, this);
    }
    return true;
}

OFGameFeedContent::~OFGameFeedContent() { detach(); }

// Can be called by the owner ahead of time and runs again from the destructor; the second run
// finds nothing left to cancel. The timers must be invalidated and not merely released, since
// their blocks use this object without retaining it.
void OFGameFeedContent::detach() {
    cancelCurrentFeedRequest();
    cancelCurrentADRequest();
    for (Ref<NSTimer>* t : {&refreshDebounceTimer_, &testConfigTimer_, &fakeResponseTimer_}) {
        if (*t) (*t)->invalidate();
        *t = nullptr;
    }
    delegate_ = nullptr;
}

void OFGameFeedContent::logEvent(const std::string& actionKey, NSDictionary* parameters) {
    OFEventLog::clientLog()->logEventWithActionKey(actionKey, "game_feed", parameters);
}

// --- configuration -----------------------------------------------------------

void OFGameFeedContent::webViewCacheItemReady(const std::string& path) {
    if (!delegate_) return;
    // The tracked path already begins with "gamefeed/", so it is joined to the cache root and not
    // to bundlePath(), which would repeat that folder. A test file is named relative to the main
    // bundle.
    std::string folder = testConfigFilename_.empty() ? OFWebViewManifestService::rootPath()
                                                     : NSBundle::mainBundle()->bundlePath();
    processConfig(readJsonFile(folder + "/" + path));
    // A held feed is built without asking ready() again, so even a file that yields no variants
    // ends the wait.
    if (itemsWaiting_) {
        // The member is cleared before building, so the items are built only once; the local
        // reference keeps the array alive meanwhile.
        Ref<NSArray> waiting = itemsWaiting_;
        itemsWaiting_ = nullptr;
        buildItems(waiting);
    }
}

void OFGameFeedContent::processConfig(NSObject* config) {
    configuration_ = Ref<OFGameFeedConfiguration>::adopt(NSMake<OFGameFeedConfiguration>([&](OFGameFeedConfiguration* c) {
        return c->initWithJson(config, OFGameFeedConfiguration::validNibNames(VuzoVedev::getResourceBundle()),
                               VuzoVedev::releaseVersionString());
    }));
    // Must come before the frequency is read below, because the file's defaults may be what
    // supplies "analytics_report_frequency". A frequency of 0 leaves the log's own setting alone.
    setupDefaultCustomization(configuration_->defaultCustomization());
    if (int frequency = customization_->intForKey("analytics_report_frequency"))
        if (auto* log = dynamic_cast<OFEventLogFrequency*>(OFEventLog::clientLog())) log->setNumEventsToUploadAfter(frequency);
    // Told last, when both the configuration and the customization are in place, and before any
    // waiting items are built.
    if (delegate_) delegate_->gameFeedContentConfigurationChanged();
}

// The device and game values are written anew on each call, while the file's defaults only fill
// gaps. If the caller set "a" to 1 and the file offers "a" as 2 and "b" as 3, the result has "a" 1
// and "b" 3. Keys added from an earlier file count as present as well.
void OFGameFeedContent::setupDefaultCustomization(NSDictionary* defaults) {
    customization_->setObject(NSString::stringWithString(OFWebViewCacheLoader::dpiName()), "dpi");
    if (NSURL* url = NSURL::URLWithString(setting("server-url")))
        customization_->setObject(NSString::stringWithString(url->absoluteString()), "server_url");
    std::string gameId = VuzoVedev::clientApplicationId();
    if (!gameId.empty()) customization_->setObject(NSString::stringWithString(gameId), "game_id");
    if (!defaults) return;
    for (auto [key, value] : *defaults)
        if (!customization_->containsKey(key)) customization_->setObject(value, key);
}

std::string OFGameFeedContent::bundlePath() const {
    return testConfigFilename_.empty() ? OFWebViewManifestService::rootPath() + "/gamefeed"
                                       : NSBundle::mainBundle()->bundlePath();
}

bool OFGameFeedContent::ready() const { return configuration_ && configuration_->ready(); }
NSDictionary* OFGameFeedContent::configurationData() const { return configuration_->configuration(); }
NSDictionary* OFGameFeedContent::layouts() const { return configuration_->layouts(); }

// --- refresh -----------------------------------------------------------------

bool OFGameFeedContent::shouldWaitForUserLogin() const {
    // True while a login is still expected: the user has approved, an earlier user is on record,
    // and the session has no current user yet. An id of "0" counts as no earlier user, so the feed
    // is then loaded without waiting.
    std::string last = VuzoVedev::lastLoggedInUserId();
    OFSession* session = VuzoVedev::session();
    return VuzoVedev::hasUserApprovedRivor() && !last.empty() && last != "0" && session && !session->currentUser();
}

bool OFGameFeedContent::forceServerError() { return setting("force_game_feed_server_error") == "true"; }
bool OFGameFeedContent::forceAdServerError() { return setting("force_ad_server_error") == "true"; }

void OFGameFeedContent::refresh() {
    // A call turned away here does not start the debounce, so the first refresh after the login
    // goes through at once.
    if (!delegate_ || shouldWaitForUserLogin() || refreshDebounceTimer_) return;
    // The wait starts before the network is looked at, so an attempt made offline uses it up too.
    // After a refresh at 0 s, one at 3 s is ignored and one at 6 s runs.
    refreshDebounceTimer_ = NSTimer::scheduledTimerWithTimeInterval(kRefreshDebounceSeconds, false,
                                                                    [this](NSTimer*) { refreshDebounceTimerDone(); });
    if (!testFeedFilename_.empty()) {
        delegate_->gameFeedContentSetDisplay(1);
        // refreshAlways can bring a second test refresh within the second; dropping the earlier
        // timer leaves one reply to come.
        if (fakeResponseTimer_) fakeResponseTimer_->invalidate();
        fakeResponseTimer_ = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [this](NSTimer*) {
            fakeResponseTimer_ = nullptr;
            fakeResponse();
        });
        return;
    }
    int status = OFReachability::reachability();
    if (status == OFReachabilityReachable || status == OFReachabilityReachableViaCellular) {
        delegate_->gameFeedContentSetDisplay(1);
        // The previous request is given up first, which keeps a single feed request in flight.
        cancelCurrentFeedRequest();
        std::string path = forceServerError() ? "/testing/errors/immediate"
                                              : "/xp/games/" + VuzoVedev::clientApplicationId() + "/feed.json";
        OFResourceRequest* request = OFResourceRequest::getRequestWithPath(path);
        request->setRequiresUserSession(false);
        request->onRespondTarget(this, sel("onFeedRequestResponse:"));
        // Stored before execute(), because onFeedRequestResponse accepts only the request held
        // here; an answer delivered during the call would otherwise be dropped.
        currentRequest_ = request;
        request->execute();
        logEvent("game_feed_begin_loading");
    } else {
        // No request is sent in this branch. While reachability is still unknown the strip gets
        // the same display as during loading.
        delegate_->gameFeedContentSetDisplay(status == OFReachabilityUnknown ? 1 : 2);
    }
}

// Lifts only the debounce: refresh still does nothing without a delegate or while a login is
// awaited.
void OFGameFeedContent::refreshAlways() {
    if (refreshDebounceTimer_) refreshDebounceTimer_->invalidate();
    refreshDebounceTimer_ = nullptr;
    refresh();
}

void OFGameFeedContent::refreshDebounceTimerDone() { refreshDebounceTimer_ = nullptr; }

// --- the feed ------------------------------------------------------------------

void OFGameFeedContent::onFeedRequestResponse(NSObject* request) {
    auto* r = dynamic_cast<OFResourceRequest*>(request);
    if (!r || r != currentRequest_.get()) return;  // a cancelled request's late answer
    onResponseJSON(r->resources(), r->httpResponseCode());
}

NSArray* OFGameFeedContent::feedItemsFromReply(NSObject* json, int responseCode) {
    // A 200 whose body is no list of items is as broken as any other failure.
    return responseCode == 200 ? dynamic_cast<NSArray*>(json) : nullptr;
}

void OFGameFeedContent::onResponseJSON(NSObject* json, int responseCode) {
    currentRequest_ = nullptr;
    if (!delegate_) return;
    NSArray* items = feedItemsFromReply(json, responseCode);
    // The views of an earlier feed stay in feedItems_ after a failure; only the display state
    // changes.
    if (!items) {
        delegate_->gameFeedContentSetDisplay(3);
        logEvent("game_feed_items_load_failed");
        return;
    }
    // Without a configuration the items are held and the display stays as refresh left it. A later
    // reply replaces the ones held.
    if (ready()) buildItems(items);
    else itemsWaiting_ = items;
}

void OFGameFeedContent::fakeResponse() {
    NSDictionary* file = dynamic_cast<NSDictionary*>(readJsonFile(NSBundle::mainBundle()->bundlePath() + "/" + testFeedFilename_));
    // A missing test file, or one without a "game_feed" array, arrives as nullptr and takes the
    // same failure path as a bad server reply, despite the 200.
    onResponseJSON(file ? file->arrayForKey("game_feed") : nullptr, 200);
}

void OFGameFeedContent::buildItems(NSArray* items) {
    if (!delegate_ || !items) return;
    NSMutableArray* built = NSMutableArray::arrayWithCapacity(items->count());
    NSMutableArray* slots = NSMutableArray::array();
    // Slots are collected in the order they enter the feed, which placeAds relies on. Entries that
    // are not objects, and items the delegate makes no view for, are left out, so the feed may be
    // shorter than the reply.
    for (NSObject* o : *items) {
        NSDictionary* item = dynamic_cast<NSDictionary*>(o);
        if (!item) continue;
        UIView* view = nullptr;
        if (item->stringForKey("type") == "ad") {
            view = delegate_->gameFeedContentMakeAdSlot();
            if (view) slots->addObject(view);
        } else {
            view = delegate_->gameFeedContentMakeItem(item);
        }
        if (view) built->addObject(view);
    }
    // The feed is shown now, with its slots in it, so readers do not wait for the ad server.
    setFeedItems(built);
    logEvent("game_feed_items_shown");
    if (slots->count() == 0) {
        logEvent("game_feed_no_ads");
        return;
    }
    pendingAds_ = slots;
    std::string url;
    if (forceAdServerError()) {
        url = baseURL("server-url") + "testing/errors/immediate";
    } else {
        std::string gameId = VuzoVedev::clientApplicationId();
        // The slot count is part of the path: three slots and the game id 12 give
        // "ads/3.json?game_id=12" after the base address.
        url = baseURL("ad-server-url") + "ads/" + std::to_string(slots->count()) + ".json" +
              (gameId.empty() ? "" : "?game_id=" + gameId);
    }
    NSURL* address = NSURL::URLWithString(url);
    OFHTTPRequest* request = address ? OFHTTPRequest::requestWithURL(address) : nullptr;
    // Done before the check below, so that an older ad request is out of the way whether or not a
    // new one can be made.
    cancelCurrentADRequest();
    if (!request) {
        // With no request to wait for, the slots are taken out at once instead of staying empty.
        adResponseFailure();
        return;
    }
    request->setDelegate(this);
    // Set before the start for the same reason as the feed request: requestFinished and
    // requestFailed ignore a request that is not the current one.
    currentADRequest_ = request;
    request->startAsynchronous();
}

void OFGameFeedContent::setFeedItems(NSMutableArray* items) {
    // The same items again are not rebuilt, but the refresh that asked for
    // them set the loading state: they are shown again all the same.
    if (feedItems_ && feedItems_->isEqualToArray(items)) {
        delegate_->gameFeedContentSetDisplay(4);
        return;
    }
    // The old views leave the screen while the old array still holds them. The delegate is used
    // unchecked here; buildItems has tested it.
    if (feedItems_)
        for (NSObject* o : *feedItems_)
            if (auto* v = dynamic_cast<UIView*>(o)) v->removeFromSuperview();
    feedItems_ = items;
    delegate_->gameFeedContentSetDisplay(4);
}

// --- ads -----------------------------------------------------------------------

void OFGameFeedContent::requestFinished(NSObject* request) {
    auto* r = dynamic_cast<OFHTTPRequest*>(request);
    if (!r || r != currentADRequest_.get()) return;
    // The member is cleared before the answer is handled, so a new request begun meanwhile is not
    // wiped out. This reference keeps the finished one alive while its status and body are read.
    Ref<OFHTTPRequest> keep = currentADRequest_;
    currentADRequest_ = nullptr;
    int status = r->responseStatusCode();
    if (status >= 200 && status <= 299) {
        NSString* body = r->responseString();
        adResponseSuccess(body ? body->string() : std::string());
    } else {
        adResponseFailure();
    }
}

void OFGameFeedContent::requestFailed(NSObject* request) {
    auto* r = dynamic_cast<OFHTTPRequest*>(request);
    if (!r || r != currentADRequest_.get()) return;
    currentADRequest_ = nullptr;
    adResponseFailure();
}

NSArray* OFGameFeedContent::adsFromReply(const std::string& body) {
    NSDictionary* reply = dynamic_cast<NSDictionary*>(OFJsonCoder::decodeJson(body));
    if (!reply) return nullptr;
    NSArray* ads = reply->arrayForKey("ads");
    // An object without ads is a valid answer with nothing in it: the slots are removed as after a
    // failure, but the event logged is the one for success.
    return ads ? ads : NSArray::array();
}

void OFGameFeedContent::placeAds(NSMutableArray* feed, NSArray* slots, NSArray* ads,
                                 const std::function<NSObject*(NSDictionary*)>& make,
                                 const std::function<void(NSObject*, NSObject*)>& replaced,
                                 const std::function<void(NSObject*)>& removed) {
    if (!feed || !slots) return;
    // One pass over the feed, whatever its length: the slots are met in the
    // order they were made, which is the feed's.
    std::unordered_set<const NSObject*> pending;
    for (NSObject* slot : *slots) pending.insert(slot);
    // The feed is emptied and refilled in place, so the pass runs over a copy. The copy also keeps
    // the slots alive until `replaced` or `removed` has been called with them.
    Ref<NSArray> before = NSArray::arrayWithArray(feed);
    feed->removeAllObjects();
    unsigned next = 0;
    for (NSObject* entry : *before) {
        if (!pending.count(entry)) {
            feed->addObject(entry);
            continue;
        }
        NSObject* ad = nullptr;
        // The position carries over from slot to slot, so an ad is tried once at most. With feed
        // a, S1, b, S2 and ads X, Y, where X makes no item, S1 passes over X and takes Y, S2 finds
        // none left, and the feed becomes a, Y, b. When `ads` is nullptr the loop does not run and
        // the slots found are removed.
        while (!ad && ads && next < ads->count())
            if (NSDictionary* item = dynamic_cast<NSDictionary*>(ads->objectAtIndex(next++))) ad = make(item);
        if (!ad) {
            removed(entry);
            continue;
        }
        feed->addObject(ad);
        replaced(entry, ad);
    }
}

void OFGameFeedContent::adResponseSuccess(const std::string& body) {
    NSArray* ads = adsFromReply(body);
    // The failure path copes with a missing feed or missing slots, since placeAds then returns at
    // once.
    if (!ads || !delegate_ || !pendingAds_ || !feedItems_) {
        adResponseFailure();
        return;
    }
    OFGameFeedContentDelegate* delegate = delegate_;
    placeAds(
        feedItems_, pendingAds_, ads, [&](NSDictionary* item) -> NSObject* { return delegate->gameFeedContentMakeItem(item); },
        [&](NSObject* slot, NSObject* ad) {
            // The casts rest on where the objects come from: the delegate made both the slots and
            // the items as views.
            delegate->gameFeedContentReplaceAdSlot(static_cast<UIView*>(slot), static_cast<UIView*>(ad));
        },
        [](NSObject* slot) { static_cast<UIView*>(slot)->removeFromSuperview(); });
    pendingAds_ = nullptr;
    delegate_->gameFeedContentSetDisplay(4);
    NSDictionary* parameters = nullptr;
    // The start time is used up by the first ads to arrive, so later refreshes log no duration
    // until it is set again. It must be in seconds since the reference date, the clock used here:
    // a start of 100.0 and a present time of 102.5 give 2.5.
    if (loadStart_) {
        parameters = NSDictionary::dictionaryWithObject(NSNumber::numberWithDouble(gameFeedContentNow() - *loadStart_),
                                                        "duration");
        loadStart_.reset();
        showStart_ = gameFeedContentNow();
    }
    logEvent("game_feed_ads_shown", parameters);
}

void OFGameFeedContent::adResponseFailure() {
    // Passing no ads makes placeAds remove the slots still in the feed. The other items remain and
    // are shown as a complete feed.
    placeAds(feedItems_, pendingAds_, nullptr, [](NSDictionary*) -> NSObject* { return nullptr; },
             [](NSObject*, NSObject*) {}, [](NSObject* slot) { static_cast<UIView*>(slot)->removeFromSuperview(); });
    pendingAds_ = nullptr;
    if (delegate_) delegate_->gameFeedContentSetDisplay(4);
    logEvent("game_feed_ads_load_failed");
}

void OFGameFeedContent::cancelCurrentFeedRequest() {
    if (currentRequest_) currentRequest_->cancel();
    currentRequest_ = nullptr;
}

void OFGameFeedContent::cancelCurrentADRequest() {
    if (!currentADRequest_) return;
    Ref<OFHTTPRequest> request = currentADRequest_;
    // The member and the delegate are both cleared before cancel(), so a callback made while
    // cancelling does not reach the failure path and take out slots. The local reference keeps the
    // request alive until then.
    currentADRequest_ = nullptr;
    request->setDelegate(nullptr);
    request->cancel();
}
