#pragma once
// The engine's shared device facts, reached through Instance(). What is here
// is the part the 2D engine's neighbours use; the layout and scale facts come
// with the rest of the engine layer.
#include "Foundation/NSObject.h"

class GameEngineDevice : public NSObject {
    NS_CLASS(GameEngineDevice, NSObject)

    // The shared instance, made on first use and kept for the process.
    static GameEngineDevice* Instance();

    // The current UIDevice's isMultitaskingSupported where the device answers
    // that selector, else false.
    bool hasDeviceMultitasking() const;
};
