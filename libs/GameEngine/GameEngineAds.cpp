/*
 * Creates the shared object on first use and returns it from then on.
 */
#include "GameEngineAds.h"

NS_IMPLEMENT_CLASS(GameEngineAds, NSObject)

GameEngineAds* GameEngineAds::Instance() {
    static GameEngineAds* ads = nullptr;
    if (!ads) ads = NSMake<GameEngineAds>([](GameEngineAds* a) { return a->init(); });
    return ads;
}
