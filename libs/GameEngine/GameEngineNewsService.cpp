/*
 * Builds the one shared news service on the first call and hands it back afterwards.
 */
#include "GameEngineNewsService.h"

NS_IMPLEMENT_CLASS(GameEngineNewsService, NSObject)

GameEngineNewsService* GameEngineNewsService::Instance() {
    static GameEngineNewsService* instance = NSMake<GameEngineNewsService>([](GameEngineNewsService* s) { return s->init(); });
    return instance;
}
