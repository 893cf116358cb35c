/*
 * Makes the one shared event receiver on the first request; later calls return the same object.
 */
#include "GameEngineAnalytics.h"

NS_IMPLEMENT_CLASS(GameEngineAnalytics, NSObject)

GameEngineAnalytics* GameEngineAnalytics::Instance() {
    static GameEngineAnalytics* analytics = nullptr;
    if (!analytics) analytics = NSMake<GameEngineAnalytics>([](GameEngineAnalytics* a) { return a->init(); });
    return analytics;
}
