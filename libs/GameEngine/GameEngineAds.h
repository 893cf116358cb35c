#pragma once
// Where an advertising service is attached. The game calls these at fixed
// points; with no service attached they do nothing.
#include "Foundation/NSObject.h"

class GameEngineAds : public NSObject {
    NS_CLASS(GameEngineAds, NSObject)

    static GameEngineAds* Instance();

    void showAds() {}
    void hideAds() {}
};
