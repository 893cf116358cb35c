#pragma once
// Downloads an RSS feed, picks the next entry the player should see (sticky
// items first, then the first unread one), downloads its picture and hands
// the entry to its delegate. Read marks live in the user defaults under
// "com.newsengine.news.readitems". Main thread only.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "FPFeed.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSMutableSet.h"
#include "Network/NSURLConnection.h"
#include "SLENewsEntry.h"

class FPFeed;
class FPItem;
class NSError;
class NSMutableArray;
class NSMutableData;
class NSMutableSet;
class SLENewsEngine;
class SLENewsEntry;

extern const char* const SLENewsEngineReadItemsKey;
// The domain and code of "nothing to show" in mode 1.
extern const char* const SLENewsEngineNoEntryErrorDomain;
constexpr long SLENewsEngineNoEntryErrorCode = 100;

class SLENewsEngineDelegate {
public:
    virtual ~SLENewsEngineDelegate() = default;
    virtual void newsEngineDidLoadNextEntry(SLENewsEngine*) {}
    virtual void newsEngineDidFailWithError(SLENewsEngine*, NSError*) {}
    // Whether newsEngineWantsDefaultEntry is answered.
    virtual bool answersNewsEngineWantsDefaultEntry() const { return false; }
    virtual SLENewsEntry* newsEngineWantsDefaultEntry(SLENewsEngine*) { return nullptr; }
};

class SLENewsEngine : public NSObject, public NSURLConnectionDelegate {
    NS_CLASS(SLENewsEngine, NSObject)

    // Downloads beyond these sizes are given up as failures.
    static constexpr size_t kMaxFeedBytes = 4u << 20;
    static constexpr size_t kMaxImageBytes = 16u << 20;

    ~SLENewsEngine() override;

    SLENewsEngineDelegate* delegate() const { return delegate_; }
    void setDelegate(SLENewsEngineDelegate* d) { delegate_ = d; }
    bool scanTextForImage() const { return scanTextForImage_; }
    void setScanTextForImage(bool v) { scanTextForImage_ = v; }
    SLENewsEntry* entry() const { return entry_; }
    void setEntry(SLENewsEntry* e);
    const std::string& feedURL() const { return feedURL_; }
    // Discards the parsed feed.
    void setFeedURL(const std::string& url);

    // Mode 0: sticky items once per engine, then unread ones, else the
    // default entry. Mode 1: sticky and unread items only, else the error
    // "CoreSocialEntry" 100. The answer comes through the delegate.
    void requestNextEntry(int mode);

    // --- steps ------------------------------------------------------------------
    void loadFeed();
    void loadNextEntry();
    void loadImageURL(const std::string& url);
    // "" when the item has no picture.
    std::string findImageURLInItem(FPItem* item) const;
    SLENewsEntry* defaultEntry();
    void updateReadMarks();
    void markItemAsRead(FPItem* item);
    bool isItemMarkedAsRead(FPItem* item) const;
    bool isItemMarkedAsSessionRead(FPItem* item) const;
    bool isSticky(FPItem* item) const;
    void addItemsTo(NSMutableArray* list, bool sticky) const;
    void rejectItemsFrom(NSMutableArray* list, bool (SLENewsEngine::*test)(FPItem*) const) const;

    // --- the connection's delegate --------------------------------------------
    void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) override;
    void connectionDidReceiveData(NSURLConnection* connection, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection* connection) override;
    void connectionDidFailWithError(NSURLConnection* connection, NSError* error) override;
    void connectionDidReceiveAuthenticationChallenge(NSURLConnection*, NSURLAuthenticationChallenge* c) override;

private:
    void startConnection(NSURLRequest* request);

    SLENewsEngineDelegate* delegate_ = nullptr;
    bool scanTextForImage_ = false;
    Ref<SLENewsEntry> entry_;
    std::string feedURL_;
    Ref<FPFeed> feed_;
    unsigned phase_ = 0;
    Ref<NSURLConnection> connection_;
    Ref<NSMutableData> buffer_;
    int mode_ = 0;
    Ref<NSMutableSet> sessionReadSet_;
    long status_ = 0;
};
