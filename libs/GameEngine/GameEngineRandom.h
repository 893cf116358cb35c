#pragma once
// The engine's seedable generator, reached through Instance(): the same
// sequence for a seed on every machine (the game seeds it to repeat its
// landscape). state = state x 214013 + 2531011 (mod 2^32); each draw answers
// bits 16 to 30 of the new state, 0 to 32767.
#include <cstdint>

#include "Foundation/NSObject.h"

class GameEngineRandom : public NSObject {
    NS_CLASS(GameEngineRandom, NSObject)

    static GameEngineRandom* Instance();

    void srand(unsigned seed);
    int rand();

    uint32_t holdrand() const { return holdrand_; }
    int count() const { return count_; }

private:
    uint32_t holdrand_ = 0;
    int count_ = 0;
};
