/*
 * Produces repeatable pseudo-random numbers from one shared instance: srand restarts the sequence
 * and rand advances it.
 */
#include "GameEngineRandom.h"

NS_IMPLEMENT_CLASS(GameEngineRandom, NSObject)

GameEngineRandom* GameEngineRandom::Instance() {
    static GameEngineRandom* random = nullptr;
    if (!random) random = NSMake<GameEngineRandom>([](GameEngineRandom* r) { return r->init(); });
    return random;
}

void GameEngineRandom::srand(unsigned seed) {
    count_ = 0;
    holdrand_ = seed;
}

int GameEngineRandom::rand() {
    holdrand_ = holdrand_ * 214013u + 2531011u;  // unsigned: wraps modulo 2^32
    // After srand(0) the first draw is 2531011 >> 16 = 38.
    return static_cast<int>((holdrand_ >> 16) & 0x7FFF);
}
