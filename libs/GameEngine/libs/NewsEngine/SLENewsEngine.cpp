/*
 * Runs one news request at a time through a single connection and a shared buffer; phase_ says
 * whether the bytes are the feed (0) or a picture (1). requestNextEntry downloads and parses the
 * feed when none is held, otherwise it goes straight to choosing an item. The chosen item is
 * marked as read, becomes entry_, and may start a picture download before the delegate hears of
 * it. A feed failure reaches the delegate as an error, while a picture failure still delivers the
 * entry. Marks in the user defaults outlive the engine; the session set goes with it.
 */
#include "SLENewsEngine.h"

#include "FPEnclosure.h"
#include "FPFeed.h"
#include "FPItem.h"
#include "FPLink.h"
#include "FPParser.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSMutableSet.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/NSHTTPURLResponse.h"
#include "Network/NSURLAuthenticationChallenge.h"
#include "Network/NSURLRequest.h"
#include "SLENewsEntry.h"

const char* const SLENewsEngineReadItemsKey = "com.newsengine.news.readitems";
const char* const SLENewsEngineNoEntryErrorDomain = "CoreSocialEntry";

NS_IMPLEMENT_CLASS(SLENewsEngine, NSObject)

SLENewsEngine::~SLENewsEngine() {
    // The connection was given this object as its delegate, so it must not go on reporting to it
    // after destruction.
    if (connection_) connection_->cancel();
}

void SLENewsEngine::setEntry(SLENewsEntry* e) { entry_ = e; }

void SLENewsEngine::setFeedURL(const std::string& url) {
    feedURL_ = url;
    feed_ = nullptr;
}

void SLENewsEngine::requestNextEntry(int mode) {
    entry_ = nullptr;
    mode_ = mode;
    // A running download is dropped first: its callbacks would land in the new request, and
    // loadFeed and loadImageURL assert that no connection is left.
    if (connection_) {
        connection_->cancel();
        connection_ = nullptr;
    }
    if (feed_)
        loadNextEntry();
    else
        loadFeed();
}

void SLENewsEngine::startConnection(NSURLRequest* request) {
    // Cleared so that a status of 400 or more from an earlier download cannot fail this one.
    status_ = 0;
    connection_ = Ref<NSURLConnection>::adopt(
        NSMake<NSURLConnection>([&](NSURLConnection* c) { return c->initWithRequest(request, this, true); }));
}

void SLENewsEngine::loadFeed() {
    NSAssert(!feed_, "feed should be nil");
    NSAssert(!connection_, "connection should be nil");
    if (!buffer_)
        buffer_ = NSMutableData::data();
    else
        buffer_->setLength(0);
    phase_ = 0;
    NSMutableURLRequest* request = NSMutableURLRequest::requestWithURL(feedURL_);
    request->setValue("application/rss+xml", "Accept");
    startConnection(request);
}

void SLENewsEngine::loadImageURL(const std::string& url) {
    NSAssert(!connection_, "connection should be nil");
    // The buffer exists by now because a feed only comes from loadFeed's download, which created
    // it.
    NSAssert(buffer_, "buffer should not be nil");
    buffer_->setLength(0);
    phase_ = 1;
    startConnection(NSURLRequest::requestWithURL(url, NSURLRequestReloadIgnoringLocalAndRemoteCacheData, 30.0));
}

void SLENewsEngine::connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) {
    status_ = response ? response->statusCode() : 0;
}

void SLENewsEngine::connectionDidReceiveData(NSURLConnection* connection, NSData* data) {
    NSAssert(buffer_, "buffer must not be nil");
    size_t limit = phase_ == 0 ? kMaxFeedBytes : kMaxImageBytes;
    // Checked before appending, so the buffer never grows past 4 MiB for a feed or 16 MiB for a
    // picture. The failure handler is called directly and decides by phase_: a feed is reported as
    // an error, a picture is left out.
    if (buffer_->length() + (data ? data->length() : 0) > limit) {
        connection->cancel();
        connectionDidFailWithError(connection,
                                   NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown,
                                                            NSDictionary::dictionaryWithObject(
                                                                NSString::stringWithString("the download is too large"),
                                                                NSLocalizedDescriptionKey)));
        return;
    }
    buffer_->appendData(data);
}

void SLENewsEngine::connectionDidFinishLoading(NSURLConnection* connection) {
    // The delegate may drop its last reference to the engine inside a callback; this one keeps it
    // alive until the method returns.
    Ref<SLENewsEngine> keep(this);
    if (status_ >= 400) {
        // An error page is not a feed or a picture.
        connectionDidFailWithError(
            connection, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadServerResponse,
                                                 NSDictionary::dictionaryWithObject(
                                                     NSString::stringWithString(NSFormat("HTTP status %ld", status_)),
                                                     NSLocalizedDescriptionKey)));
        return;
    }
    connection_ = nullptr;
    if (phase_ == 1) {
        CGImageRef image = CGImageCreateWithImageData(static_cast<const uint8_t*>(buffer_->bytes()), buffer_->length());
        if (entry_) entry_->setImage(image);
        CGImageRelease(image);
        if (delegate_) delegate_->newsEngineDidLoadNextEntry(this);
        return;
    }
    NSAssert(!feed_, "must not have feed");
    NSError* error = nullptr;
    feed_ = FPParser::parsedFeedWithData(buffer_, &error);
    if (!feed_) {
        if (delegate_) delegate_->newsEngineDidFailWithError(this, error);
        return;
    }
    updateReadMarks();
    loadNextEntry();
}

void SLENewsEngine::connectionDidFailWithError(NSURLConnection*, NSError* error) {
    Ref<SLENewsEngine> keep(this);
    connection_ = nullptr;
    // entry_ was filled before the picture was requested, so the entry goes out without one.
    if (phase_ == 1) {
        if (delegate_) delegate_->newsEngineDidLoadNextEntry(this);
        return;
    }
    NSAssert(!feed_, "must not have feed");
    if (delegate_) delegate_->newsEngineDidFailWithError(this, error);
}

void SLENewsEngine::connectionDidReceiveAuthenticationChallenge(NSURLConnection*, NSURLAuthenticationChallenge* c) {
    // No credentials are ever offered.
    c->cancelAuthenticationChallenge();
}

// Rewrites the stored marks with only the items still in the feed, so they do not pile up: with a,
// b, c stored and b, c, d in the feed, b and c stay. An item that is missing from one parsed feed
// and returns in a later one counts as unread.
void SLENewsEngine::updateReadMarks() {
    NSMutableDictionary* kept = NSMutableDictionary::dictionary();
    for (NSObject* o : *feed_->items()) {
        auto* item = static_cast<FPItem*>(o);
        if (isItemMarkedAsRead(item)) kept->setObject(NSNumber::numberWithBool(true), item->guid());
    }
    NSUserDefaults::standardUserDefaults()->setObject(kept, SLENewsEngineReadItemsKey);
}

// Records the item both in the user defaults and for this engine's lifetime, as the two modes test
// sticky items against different records. An item without a guid cannot be recorded and so stays
// unread.
void SLENewsEngine::markItemAsRead(FPItem* item) {
    if (item->guid().empty()) return;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    NSDictionary* stored = defaults->dictionaryForKey(SLENewsEngineReadItemsKey);
    NSMutableDictionary* marks = stored ? NSMutableDictionary::dictionaryWithDictionary(stored)
                                        : NSMutableDictionary::dictionary();
    marks->setObject(NSNumber::numberWithBool(true), item->guid());
    defaults->setObject(marks, SLENewsEngineReadItemsKey);
    if (!sessionReadSet_) sessionReadSet_ = NSMutableSet::set();
    sessionReadSet_->addObject(NSString::stringWithString(item->guid()));
}

bool SLENewsEngine::isItemMarkedAsRead(FPItem* item) const {
    if (item->guid().empty()) return false;
    NSDictionary* stored = NSUserDefaults::standardUserDefaults()->dictionaryForKey(SLENewsEngineReadItemsKey);
    return stored && stored->boolForKey(item->guid());
}

bool SLENewsEngine::isItemMarkedAsSessionRead(FPItem* item) const {
    if (!sessionReadSet_ || item->guid().empty()) return false;
    auto* guid = NSString::stringWithString(item->guid());
    return sessionReadSet_->containsObject(guid);
}

// An item whose source names the feed's own URL is sticky, as is one whose source value is
// "Sticky"; an item without a source never is.
bool SLENewsEngine::isSticky(FPItem* item) const {
    NSDictionary* source = item->SLSource();
    if (!source) return false;
    if (source->stringObjectForKey("urlString") && source->stringForKey("urlString") == feedURL_) return true;
    return source->stringForKey("value") == "Sticky";
}

void SLENewsEngine::addItemsTo(NSMutableArray* list, bool sticky) const {
    for (NSObject* o : *feed_->items())
        if (isSticky(static_cast<FPItem*>(o)) == sticky) list->addObject(o);
}

// Walks from the end so that a removal does not shift the items still to be tested; an empty list
// ends the loop at once.
void SLENewsEngine::rejectItemsFrom(NSMutableArray* list, bool (SLENewsEngine::*test)(FPItem*) const) const {
    for (unsigned i = list->count(); i-- > 0;)
        if ((this->*test)(static_cast<FPItem*>(list->objectAtIndex(i)))) list->removeObjectAtIndex(i);
}

std::string SLENewsEngine::findImageURLInItem(FPItem* item) const {
    for (NSObject* o : *item->enclosures()) {
        auto* e = static_cast<FPEnclosure*>(o);
        if (e->type() == "image/png" || e->type() == "image/x-png" || e->type() == "image/jpeg") return e->url();
    }
    if (!scanTextForImage_) return "";
    std::string text = item->description();
    auto img = text.find("<img");
    if (img == std::string::npos) return "";
    auto src = text.find("src=\"", img);
    if (src == std::string::npos) return "";
    // The five characters up to and including the opening quote are skipped. With a match at 5,
    // src becomes 10, and a closing quote at 15 gives a five-character URL.
    src += 5;
    auto end = text.find('"', src);
    if (end == std::string::npos || end == src) return "";
    return text.substr(src, end - src);
}

SLENewsEntry* SLENewsEngine::defaultEntry() {
    if (delegate_ && delegate_->answersNewsEngineWantsDefaultEntry()) return delegate_->newsEngineWantsDefaultEntry(this);
    return NSMakeAutoreleased<SLENewsEntry>([](SLENewsEntry* e) { return e->initWithTitle("news_no_news", ""); });
}

void SLENewsEngine::loadNextEntry() {
    Ref<SLENewsEngine> keep(this);
    NSMutableArray* candidates = NSMutableArray::arrayWithCapacity(feed_->items()->count());
    addItemsTo(candidates, true);
    // Mode 1 passes over sticky items marked in the user defaults. Other modes show them once per
    // engine and then turn to ordinary unread items. With S sticky, A already read and B unread,
    // three calls in mode 0 give S, then B, then the default entry.
    if (mode_ == 1) {
        rejectItemsFrom(candidates, &SLENewsEngine::isItemMarkedAsRead);
    } else {
        rejectItemsFrom(candidates, &SLENewsEngine::isItemMarkedAsSessionRead);
        if (candidates->count() == 0) {
            addItemsTo(candidates, false);
            rejectItemsFrom(candidates, &SLENewsEngine::isItemMarkedAsRead);
        }
    }
    if (candidates->count() > 0) {
        auto* item = static_cast<FPItem*>(candidates->objectAtIndex(0));
        // Marked before the picture is fetched, so the item is used up even if that download
        // fails.
        markItemAsRead(item);
        auto* entry = NSMakeAutoreleased<SLENewsEntry>(
            [&](SLENewsEntry* e) { return e->initWithTitle(item->title(), item->description()); });
        if (item->link()) entry->setLink(item->link()->href());
        // Set before loadImageURL, because the connection's callbacks add the picture to entry_
        // and then notify the delegate.
        entry_ = entry;
        std::string image = findImageURLInItem(item);
        if (!image.empty()) {
            loadImageURL(image);
            return;
        }
        if (delegate_) delegate_->newsEngineDidLoadNextEntry(this);
        return;
    }
    if (mode_ == 1) {
        if (delegate_)
            delegate_->newsEngineDidFailWithError(
                this, NSError::errorWithDomain(SLENewsEngineNoEntryErrorDomain, SLENewsEngineNoEntryErrorCode, nullptr));
        return;
    }
    entry_ = defaultEntry();
    if (delegate_) delegate_->newsEngineDidLoadNextEntry(this);
}
