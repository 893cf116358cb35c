#pragma once
// The character and ragdoll tests' bundle: tests/fixtures/characters, made by
// its make_fixtures.py (the animations walk, wave, still, edges and frozen,
// their pictures, the ragdoll sprite sheet as the default sheet, and the
// ground pattern).
#include <string>

#include "ExtrasFixtures.h"
#include "TestPaths.h"

class CharacterTest : public ExtrasTest {
protected:
    explicit CharacterTest(int width = 64, int height = 64) : ExtrasTest(width, height) {}
    std::string makeBundle() override { return fixturePath("characters"); }
};
