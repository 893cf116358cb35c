#pragma once
// An empty front of the news, created at start-up after the news feed.
#include "Foundation/NSObject.h"

class GameEngineNewsService : public NSObject {
    NS_CLASS(GameEngineNewsService, NSObject)

    static GameEngineNewsService* Instance();
};
