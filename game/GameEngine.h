#pragma once
// The application's engine object until the game brings its own: it runs a
// scene that draws a few outlines, so a window or a screenshot shows the
// start-up and the frame loop at work.
#include "GameEngineBase.h"

class GameEngine : public GameEngineBase {
    NS_CLASS(GameEngine, GameEngineBase)

    void runGame() override;
};
