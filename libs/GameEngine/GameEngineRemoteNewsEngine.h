#pragma once
// Points one news engine at the game's feed and turns its answers into the
// news feed's two plain callbacks.
#include <string>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "SLENewsEngine.h"

class GameEngineNewsFeed;

class GameEngineRemoteNewsEngine : public NSObject, public SLENewsEngineDelegate {
    NS_CLASS(GameEngineRemoteNewsEngine, NSObject)

    // The delegate is not retained.
    bool initWithDelegate(GameEngineNewsFeed* delegate, const std::string& feedURL);

    // The next entry, mode 0.
    void requestNextNews();
    // "" / nullptr when there is no entry.
    std::string getLink() const;
    CGImageRef getImage() const;
    // nullopt-like: false when there is no entry.
    bool getDescription(std::string& text) const;
    SLENewsEngine* newsEngine() const { return newsEngine_; }

    void newsEngineDidLoadNextEntry(SLENewsEngine*) override;
    void newsEngineDidFailWithError(SLENewsEngine*, NSError*) override;

private:
    Ref<SLENewsEngine> newsEngine_;
    GameEngineNewsFeed* delegate_ = nullptr;
};
