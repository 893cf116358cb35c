#pragma once
// Where an analytics service is attached. The game logs its events here; with
// no service attached they go nowhere.
#include <string>

#include "Foundation/NSObject.h"

class GameEngineAnalytics : public NSObject {
    NS_CLASS(GameEngineAnalytics, NSObject)

    static GameEngineAnalytics* Instance();

    void logEvent(const std::string& name) { (void)name; }
};
