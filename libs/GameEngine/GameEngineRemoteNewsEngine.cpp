/*
 * Hands requests to an SLENewsEngine it owns and reads every answer from that engine's current
 * entry, so nothing is cached here. initWithDelegate must run first, because the request and the
 * getters use newsEngine_ without a check. A finished or failed load comes back through the two
 * delegate methods, after which the getters can be read.
 */
#include "GameEngineRemoteNewsEngine.h"

#include "GameEngineNewsFeed.h"
#include "SLENewsEntry.h"

NS_IMPLEMENT_CLASS(GameEngineRemoteNewsEngine, NSObject)

bool GameEngineRemoteNewsEngine::initWithDelegate(GameEngineNewsFeed* delegate, const std::string& feedURL) {
    newsEngine_ = Ref<SLENewsEngine>::adopt(NSMake<SLENewsEngine>([](SLENewsEngine* e) { return e->init(); }));
    newsEngine_->setFeedURL(feedURL);
    newsEngine_->setDelegate(this);
    delegate_ = delegate;
    return true;
}

void GameEngineRemoteNewsEngine::requestNextNews() { newsEngine_->requestNextEntry(0); }

std::string GameEngineRemoteNewsEngine::getLink() const {
    SLENewsEntry* entry = newsEngine_->entry();
    return entry ? entry->link() : std::string();
}

CGImageRef GameEngineRemoteNewsEngine::getImage() const {
    SLENewsEntry* entry = newsEngine_->entry();
    return entry ? entry->image() : nullptr;
}

bool GameEngineRemoteNewsEngine::getDescription(std::string& text) const {
    SLENewsEntry* entry = newsEngine_->entry();
    if (!entry) return false;
    text = entry->text();
    return true;
}

void GameEngineRemoteNewsEngine::newsEngineDidLoadNextEntry(SLENewsEngine*) {
    if (delegate_) delegate_->newsEngineDidLoadNextEntry();
}

void GameEngineRemoteNewsEngine::newsEngineDidFailWithError(SLENewsEngine*, NSError*) {
    // The NSError is dropped: the feed learns that the load failed, not why.
    if (delegate_) delegate_->newsEngineDidLoadNextEntryFailed();
}
