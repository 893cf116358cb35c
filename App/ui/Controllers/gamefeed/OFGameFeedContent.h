#pragma once
// What the feed strip shows, from three sources: the configuration file the
// web-UI cache keeps current ("gamefeed/ios/config.json"), the feed of this
// game from the server ("/xp/games/<id>/feed.json", a JSON array of items)
// and ads for the feed's ad slots from the ad server ("ads/<n>.json", an
// object whose "ads" is an array of items). Test files in the main bundle
// may stand in for the configuration and the feed.
//
// Refreshes are debounced: after one, others within 5 s do nothing
// (refreshAlways ends the wait). A feed that arrives before the
// configuration waits for it. The replies come from the network: a feed
// reply that is not an array is a server error, an ad reply that is not an
// object an ad failure. At most one feed and one ad request are in flight.
// Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFWebViewManifestDelegate.h"

class NSArray;
class NSDictionary;
class NSMutableArray;
class NSMutableDictionary;
class NSTimer;
class OFGameFeedConfiguration;
class OFGameFeedContentDelegate;
class OFHTTPRequest;
class OFResourceRequest;
class UIView;

class OFGameFeedContent : public NSObject, public OFWebViewManifestDelegate {
    NS_CLASS(OFGameFeedContent, NSObject)

    static constexpr const char* kConfigPath = "gamefeed/ios/config.json";
    static constexpr double kRefreshDebounceSeconds = 5.0;

    // The delegate is not retained. With a test configuration file (a name
    // in the main bundle) it is read 0.1 s from now, else the configuration
    // is tracked in the web-UI cache.
    bool initWithDelegate(OFGameFeedContentDelegate* delegate, NSMutableDictionary* customization,
                          const std::string& testConfigFilename = "", const std::string& testFeedFilename = "");
    ~OFGameFeedContent() override;
    // Cancels both requests and the debounce and forgets the delegate.
    void detach();

    // OFWebViewManifestDelegate
    void webViewCacheItemReady(const std::string& path) override;
    void processConfig(NSObject* config);

    void refresh();
    void refreshAlways();
    void refreshDebounceTimerDone();
    bool shouldWaitForUserLogin() const;
    bool isDebouncing() const { return refreshDebounceTimer_ != nullptr; }

    // Replies.
    void onFeedRequestResponse(NSObject* request);
    void onResponseJSON(NSObject* json, int responseCode);
    void fakeResponse();
    void buildItems(NSArray* items);
    void requestFinished(NSObject* request);
    void requestFailed(NSObject* request);
    void adResponseSuccess(const std::string& body);
    void adResponseFailure();

    void cancelCurrentFeedRequest();
    // Only the ad request: a feed request in flight goes on.
    void cancelCurrentADRequest();
    static bool forceServerError();
    static bool forceAdServerError();

    // Where item images named relatively are read from.
    std::string bundlePath() const;
    bool ready() const;

    OFGameFeedConfiguration* configuration() const { return configuration_; }
    NSDictionary* configurationData() const;
    NSDictionary* layouts() const;
    NSMutableDictionary* customization() const { return customization_; }
    NSMutableArray* feedItems() const { return feedItems_; }
    NSArray* itemsWaiting() const { return itemsWaiting_; }
    NSArray* pendingAds() const { return pendingAds_; }
    OFResourceRequest* currentRequest() const { return currentRequest_; }
    OFHTTPRequest* currentADRequest() const { return currentADRequest_; }
    const std::string& testConfigFilename() const { return testConfigFilename_; }
    // Set when the strip enters a window; the ads' arrival reports the time since.
    void setLoadStartDate(std::optional<double> seconds) { loadStart_ = seconds; }
    std::optional<double> showStartDate() const { return showStart_; }
    void clearShowStartDate() { showStart_.reset(); }

    // The readers of the replies, alone. The feed's items, or nullptr when
    // the reply is a server error (a status other than 200, or no array).
    static NSArray* feedItemsFromReply(NSObject* json, int responseCode);
    // The ads of an ad reply (empty when it has none), or nullptr when the
    // reply is no JSON object.
    static NSArray* adsFromReply(const std::string& body);
    // Fills each slot still in the feed with the next ad that makes an item
    // (`make`; nullptr: tried the next), or takes it out of the feed
    // (`removed`) when the ads run out; `replaced` is told each filled slot.
    static void placeAds(NSMutableArray* feed, NSArray* slots, NSArray* ads,
                         const std::function<NSObject*(NSDictionary*)>& make,
                         const std::function<void(NSObject* slot, NSObject* ad)>& replaced,
                         const std::function<void(NSObject* slot)>& removed);

    // Records an event of the feed in the client's event log ("game_feed").
    static void logEvent(const std::string& actionKey, NSDictionary* parameters = nullptr);

private:
    void setFeedItems(NSMutableArray* items);
    void setupDefaultCustomization(NSDictionary* defaults);

    OFGameFeedContentDelegate* delegate_ = nullptr;
    Ref<OFGameFeedConfiguration> configuration_;
    Ref<NSMutableDictionary> customization_;
    Ref<NSArray> itemsWaiting_;
    Ref<NSMutableArray> feedItems_;
    Ref<NSArray> pendingAds_;
    Ref<OFResourceRequest> currentRequest_;
    Ref<OFHTTPRequest> currentADRequest_;
    Ref<NSTimer> refreshDebounceTimer_;
    Ref<NSTimer> testConfigTimer_;
    Ref<NSTimer> fakeResponseTimer_;
    std::string testConfigFilename_, testFeedFilename_;
    std::optional<double> loadStart_, showStart_;
};
