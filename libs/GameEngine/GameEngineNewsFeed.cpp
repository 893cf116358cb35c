/*
 * Downloads a news entry on a repeating timer and shows its picture as a pop-up over the screen
 * that polls for it. checkAndDownloadNews starts a remote engine, whose success callback leads to
 * parseManifest; the manifest kept there is what showNewsIfAvailable waits on, frame by frame,
 * until showNews builds the layer. Two flags keep the phases apart: no download starts while the
 * pop-up is open, and polling shows nothing during a download. hideNews closes the cycle and
 * stores the date from which the next showing is reckoned.
 */
#include "GameEngineNewsFeed.h"

#include <mutex>
#include <vector>

#include "CCDirector.h"
#include "CCSprite.h"
#include "CCTextureCache.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "GameEngineDevice.h"
#include "GameEngineNewsFeedLayer.h"

// The timer names its method through sel("downloadTimer"), so the name registered here and the one
// used in init must stay the same.
NS_IMPLEMENT_CLASS(GameEngineNewsFeed, NSObject,
    cls.method("downloadTimer", &GameEngineNewsFeed::downloadTimer);
)

namespace {
const char* const kStoreFile = "newsfeed.plist";
const char* const kKeyLastShown = "GameEngineNewsFeedDateLastShown";
const char* const kKeyLastDownload = "GameEngineNewsFeedDateLastDownload";
const char* const kImageKey = "newsFeedImage.png";
constexpr int kRetrySeconds = 5;
constexpr int kFetchSeconds = 7200;

std::mutex g_lock;
std::string g_feedURL;
bool g_feedURLSet = false;
std::function<bool()> g_reachable;

bool internetReachable() {
    std::function<bool()> probe;
    {
        // The probe is copied under the lock but called outside it, since the mutex is not
        // recursive and a probe that installs another one would otherwise deadlock.
        std::lock_guard<std::mutex> g(g_lock);
        probe = g_reachable;
    }
    return probe ? probe() : true;
}
}  // namespace

// The first call runs init, which already tries a download, so a feed URL or probe must be set
// before it to affect that attempt.
GameEngineNewsFeed* GameEngineNewsFeed::Instance() {
    static GameEngineNewsFeed* instance = NSMake<GameEngineNewsFeed>([](GameEngineNewsFeed* f) { return f->init(); });
    return instance;
}

void GameEngineNewsFeed::setFeedURL(const std::string& url) {
    std::lock_guard<std::mutex> g(g_lock);
    g_feedURL = url;
    g_feedURLSet = true;
}

std::string GameEngineNewsFeed::feedURL() {
    {
        std::lock_guard<std::mutex> g(g_lock);
        // The separate flag lets an empty URL that was set on purpose win over the bundle's value.
        if (g_feedURLSet) return g_feedURL;
    }
    std::string path = NSBundle::mainBundle()->pathForResource("Deployment", "plist");
    NSDictionary* deployment = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
    return deployment ? deployment->stringForKey("NewsFeedURL") : std::string();
}

void GameEngineNewsFeed::setInternetReachableProbe(std::function<bool()> probe) {
    std::lock_guard<std::mutex> g(g_lock);
    g_reachable = std::move(probe);
}

bool GameEngineNewsFeed::init() {
    buyClickAllowedTime_ = 0.8f;
    newsStorage_ = Ref<GameEngineStorage>::adopt(
        NSMake<GameEngineStorage>([](GameEngineStorage* s) { return s->initWithFile(kStoreFile); }));
    // Without a stored date, 1970 stands in, so the intervals count as long passed and news is due
    // at once.
    NSDate* epoch = NSDate::dateWithTimeIntervalSince1970(0);
    NSDate* shown = newsStorage_->getDateValueForKey(kKeyLastShown);
    NSDate* downloaded = newsStorage_->getDateValueForKey(kKeyLastDownload);
    dateLastShown_ = shown ? shown : epoch;
    dateLastDownload_ = downloaded ? downloaded : epoch;
    NSLog("GameEngineNewsFeed: Last downloaded date           : %@", dateLastDownload_.get());
    NSLog("GameEngineNewsFeed: Last shown date                : %@", dateLastShown_.get());
    timer_ = NSTimer::scheduledTimerWithTimeInterval(5.0, this, sel("downloadTimer"), nullptr, true);
    // Needs the store and dates loaded above. It does not test the interval, so a download is
    // tried at each start, however recent the stored date is.
    checkAndDownloadNews();
    return true;
}

GameEngineNewsFeed::~GameEngineNewsFeed() = default;

void GameEngineNewsFeed::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
}

// A missing date counts as passed. A date in the future lengthens the wait: one 100 seconds ahead
// with an interval of 100 passes only after 200 seconds.
bool GameEngineNewsFeed::hasTimePassedInterval(NSDate* date, double interval) const {
    if (!date) return true;
    return NSDate::date()->timeIntervalSince1970() > date->timeIntervalSince1970() + interval;
}

// fetchNewInSeconds_ stays 0 until an attempt gets past the reachability test, so at first an
// offline start is retried at every 5 second tick. Later the limit is 7200 seconds.
void GameEngineNewsFeed::downloadTimer() {
    if (!downloadInProgress_ && !isNewsShowing_ && hasTimePassedInterval(dateLastDownload_, fetchNewInSeconds_))
        checkAndDownloadNews();
}

void GameEngineNewsFeed::checkAndDownloadNews() {
    if (!internetReachable()) {
        NSLog("GameEngineNewsFeed: No internet connection, trying again in %d seconds", kRetrySeconds);
        return;
    }
    if (downloadInProgress_ || isNewsShowing_) return;
    // Stamped and saved before the outcome is known, so a failed download also waits the full 7200
    // seconds. An offline return above leaves the date alone and is retried at the next tick.
    dateLastDownload_ = NSDate::date();
    newsStorage_->setValueForKey(kKeyLastDownload, dateLastDownload_.get());
    newsStorage_->save();
    fetchNewInSeconds_ = static_cast<float>(kFetchSeconds);
    NSLog("GameEngineNewsFeed: trying to download news... next download try in %d seconds", kFetchSeconds);
    newsEngine_ = Ref<GameEngineRemoteNewsEngine>::adopt(NSMake<GameEngineRemoteNewsEngine>(
        [&](GameEngineRemoteNewsEngine* e) { return e->initWithDelegate(this, feedURL()); }));
    if (newsEngine_) {
        // Set before the request, so that a callback arriving from within requestNextNews can
        // clear it without being overwritten afterwards.
        downloadInProgress_ = true;
        newsEngine_->requestNextNews();
    }
}

void GameEngineNewsFeed::newsEngineDidLoadNextEntry() {
    parseManifest();
    downloadInProgress_ = false;
}

// Both callbacks must clear the flag; left set, it would block further downloads and the pop-up.
void GameEngineNewsFeed::newsEngineDidLoadNextEntryFailed() {
    NSLog("GameEngineNewsFeed: no new feed");
    downloadInProgress_ = false;
}

// The text is inserted unescaped between the dictionary tags, so it has to be well-formed key and
// value elements itself.
NSDictionary* GameEngineNewsFeed::manifestFromText(const std::string& text) {
    std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n" +
        text + "\n</dict>\n</plist>";
    std::string error;
    return NSCast<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(document.data(), document.size(), &error));
}

void GameEngineNewsFeed::parseManifest() {
    // Dropped first, so that a failed parse leaves no older manifest paired with the new engine's
    // picture and link.
    newsDownloadedManifest_ = nullptr;
    std::string text;
    bool hasText = newsEngine_ && newsEngine_->getDescription(text);
    CGImageRef image = newsEngine_ ? newsEngine_->getImage() : nullptr;
    if (!hasText || !image) {
        NSLog("GameEngineNewsFeed: failed to get data or feed not active");
        return;
    }
    NSDictionary* manifest = manifestFromText(text);
    // Text that does not parse counts as version 0 and is refused by the same test.
    int version = manifest ? manifest->intForKey("Version") : 0;
    if (version != 1) {
        NSLog("GameEngineNewsFeed: don't recognize version %d", version);
        return;
    }
    showDelayTime_ = 3.0f;
    newsDownloadedManifest_ = NSMutableDictionary::dictionaryWithDictionary(manifest);
    NSLog("GameEngineNewsFeed: got new feed");
}

// The screen must keep polling while the pop-up is open, because these calls also count down the
// 0.8 seconds before the buy area reacts. Before that, the 3 second showDelayTime_ runs only in
// frames where ShowDelay has already passed, about 180 calls at 60 frames per second.
bool GameEngineNewsFeed::showNewsIfAvailable(float dt, CCNode* layer, int z) {
    if (downloadInProgress_) return false;
    if (isNewsShowing_) {
        buyClickAllowedTime_ -= dt;
        if (newsFeedLayer_ && !newsFeedLayer_->buyClickAllowed() && buyClickAllowedTime_ < 0)
            newsFeedLayer_->setBuyClickAllowed(true);
        return false;
    }
    if (newsDownloadedManifest_ &&
        hasTimePassedInterval(dateLastShown_, newsDownloadedManifest_->intForKey("ShowDelay"))) {
        showDelayTime_ -= dt;
        if (!(showDelayTime_ > 0)) return showNews(layer, z);
    }
    return false;
}

bool GameEngineNewsFeed::showNews(CCNode* layer, int z) {
    if (!layer || !newsDownloadedManifest_) return false;
    // Moved before the picture is built, so a picture that cannot be used is not tried again on
    // the next frame but after ShowDelay. The store is written only in hideNews.
    dateLastShown_ = NSDate::date();
    // Each entry uses the same cache key, so the previous texture has to go or the old picture
    // would be shown again.
    CCTextureCache::sharedTextureCache()->removeTextureForKey(kImageKey);
    // Through PNG and back, as a fresh picture for the texture.
    std::vector<uint8_t> png;
    CGImageRef image = newsEngine_ ? newsEngine_->getImage() : nullptr;
    if (!image || !CGImageWritePNGData(image, png)) return false;
    CGImageRef decoded = CGImageCreateWithPNGData(png.data(), png.size());
    CCSprite* sprite = decoded ? CCSprite::spriteWithCGImage(decoded, kImageKey) : nullptr;
    // The decoded image is owned here and released before the test, so the failure path does not
    // leak it.
    CGImageRelease(decoded);
    if (!sprite) return false;
    sprite->setPosition(GameEngineDevice::Instance()->logicalScreenCenter());

    GameEngineNewsFeedLayer* popup = GameEngineNewsFeedLayer::node();
    popup->setDelegate(this);
    popup->setTargetLayer(layer);
    CGRect buy = CGRectFromString(newsDownloadedManifest_->stringForKey("TouchAreaBuy"));
    CGRect back = CGRectFromString(newsDownloadedManifest_->stringForKey("TouchAreaBack"));
    popup->setStringiTunesURL(newsEngine_->getLink());
    popup->setBuyClickAllowed(false);
    popup->setClickedBuyCount(0);

    CGSize win = CCDirector::sharedDirector()->winSize();
    CCTexture2D* texture = sprite->texture();
    float pw = static_cast<float>(texture->pixelsWide()), ph = static_cast<float>(texture->pixelsHigh());
    CGSize winPixels = CCDirector::sharedDirector()->winSizeInPixels();
    // At a width of 1024 the picture is stretched to 1024 × 768 on each axis separately. At 480 it
    // is scaled evenly by pixel width: a 960 pixel picture gets 1 on a 960 pixel screen and 0.5 on
    // a 480 pixel one.
    if (win.width == 1024) {
        sprite->setScaleX(1024 / pw);
        sprite->setScaleY(768 / ph);
    } else if (win.width == 480) {
        if (winPixels.width == 960)
            sprite->setScale(960 / pw);
        else if (winPixels.width == 480)
            sprite->setScale(480 / pw);
    }
    // The manifest's rectangles are in units half the size of the layer's logical points: an
    // origin of (100, 200) and size of 300 × 80 become (50, 100) and 150 × 40.
    auto half = [](CGRect r) { return CGRectMake(r.origin.x * 0.5f, r.origin.y * 0.5f, r.size.width * 0.5f, r.size.height * 0.5f); };
    popup->setTouchAreaBuy(half(buy));
    popup->setTouchAreaBack(half(back));

    popup->addChild(sprite);
    layer->addChild(popup, z);
    // A plain pointer: the parent layer owns the pop-up, and hideNews clears this before removing
    // it.
    newsFeedLayer_ = popup;
    isNewsShowing_ = true;
    buyClickAllowedTime_ = 0.8f;
    return true;
}

void GameEngineNewsFeed::hideNews() {
    if (!isNewsShowing_) return;
    // The pop-up holds a reference to the feed, which setDelegate(nullptr) drops below; this one
    // keeps the feed alive to the end of the method.
    Ref<GameEngineNewsFeed> keep(this);
    double delay = newsDownloadedManifest_ ? newsDownloadedManifest_->intForKey("ShowDelay") : 0;
    // A buy click doubles the pause. With ShowDelay 3600, closing without a click allows the next
    // showing after 3600 seconds; after a click the date lies 3600 seconds ahead, and the interval
    // is added to it, giving 7200.
    if (newsFeedLayer_ && newsFeedLayer_->clickedBuyCount() >= 1)
        dateLastShown_ = NSDate::dateWithTimeIntervalSinceNow(delay);
    else
        dateLastShown_ = NSDate::date();
    if (newsFeedLayer_) {
        // Removal from the parent can release the last other reference, and the pop-up is still
        // needed for the two calls after it.
        Ref<GameEngineNewsFeedLayer> popup(newsFeedLayer_);
        newsFeedLayer_ = nullptr;
        popup->removeFromParentAndCleanup(true);
        popup->setTargetLayer(nullptr);
        popup->setDelegate(nullptr);
    }
    newsStorage_->setValueForKey(kKeyLastShown, dateLastShown_.get());
    newsStorage_->save();
    showDelayTime_ = 3.0f;
    NSLog("GameEngineNewsFeed: Show again after               : %@", NSDate::dateWithTimeIntervalSinceNow(delay));
    isNewsShowing_ = false;
}
