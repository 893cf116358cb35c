#pragma once
// The engine's news: every so often it downloads one entry of the game's
// feed, reads the small manifest the entry carries in its text and, once the
// manifest's delay has passed, shows the entry's picture as a full-screen
// pop-up over whichever menu screen polls it. Its own store
// "newsfeed.plist" keeps when news was last downloaded and last shown.
// Main thread only.
#include <functional>
#include <string>

#include "CCNode.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "GameEngineRemoteNewsEngine.h"
#include "GameEngineStorage.h"

class GameEngineNewsFeedLayer;

class GameEngineNewsFeed : public NSObject {
    NS_CLASS(GameEngineNewsFeed, NSObject)

    static GameEngineNewsFeed* Instance();

    // Where the news comes from: by default the bundle's deployment value
    // "NewsFeedURL" (Deployment.plist).
    static void setFeedURL(const std::string& url);
    static std::string feedURL();
    // Whether the internet can be reached; until the engine's reachability
    // service answers it, news is attempted as if it could.
    static void setInternetReachableProbe(std::function<bool()> probe);

    // Reads the store, logs the two dates, starts the 5 s timer and tries a download.
    bool init() override;
    ~GameEngineNewsFeed() override;
    // Stops the timer (which holds the feed); for a feed that is let go.
    void stopTimer();

    // Per frame, from a screen that wants the pop-up: YES on the frame it is shown.
    bool showNewsIfAvailable(float dt, CCNode* layer, int z);
    bool showNews(CCNode* layer, int z);
    void hideNews();
    void checkAndDownloadNews();
    void downloadTimer();
    void parseManifest();
    bool hasTimePassedInterval(NSDate* date, double interval) const;
    void newsEngineDidLoadNextEntry();
    void newsEngineDidLoadNextEntryFailed();

    NSDate* dateLastShown() const { return dateLastShown_; }
    void setDateLastShown(NSDate* d) { dateLastShown_ = d; }
    NSDate* dateLastDownload() const { return dateLastDownload_; }
    void setDateLastDownload(NSDate* d) { dateLastDownload_ = d; }
    bool isNewsShowing() const { return isNewsShowing_; }
    void setIsNewsShowing(bool v) { isNewsShowing_ = v; }

    // For inspection.
    NSMutableDictionary* manifest() const { return newsDownloadedManifest_; }
    GameEngineNewsFeedLayer* newsFeedLayer() const { return newsFeedLayer_; }
    bool downloadInProgress() const { return downloadInProgress_; }
    float showDelayTime() const { return showDelayTime_; }
    float fetchNewInSeconds() const { return fetchNewInSeconds_; }
    GameEngineRemoteNewsEngine* newsEngine() const { return newsEngine_; }

    // The manifest carried in an entry's text (the body of a property-list
    // dictionary) as a dictionary, or nullptr when it does not read as one.
    static NSDictionary* manifestFromText(const std::string& text);

private:
    Ref<NSMutableDictionary> newsDownloadedManifest_;
    bool downloadInProgress_ = false;
    bool isNewsShowing_ = false;
    GameEngineNewsFeedLayer* newsFeedLayer_ = nullptr;
    float showDelayTime_ = 0;
    Ref<GameEngineRemoteNewsEngine> newsEngine_;
    float fetchNewInSeconds_ = 0;
    Ref<NSDate> dateLastDownload_;
    Ref<NSDate> dateLastShown_;
    Ref<GameEngineStorage> newsStorage_;
    float buyClickAllowedTime_ = 0;
    Ref<NSTimer> timer_;
};
