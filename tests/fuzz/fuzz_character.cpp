// Untrusted keyframe-character files: loaded as a character's animation,
// played with the clock run at odd steps, morphed into and out of a fixed
// two-part animation at targets inside and far beyond the keyframe table, and
// sampled at odd times.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CCTextureCache.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "FuzzBundle.h"
#include "FuzzGL.h"
#include "FuzzScratch.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineAnimatedCharacterAnimation.h"
#include "GameEngineAnimatedCharacterComponent.h"
#include "ImageFixtures.h"

namespace {

// Loads each input as a character beside a fixed one, then drives both through their clocks and
// through morphs in the two directions. The helpers build the fixed animation's property list and
// pictures once per process, while the entry point stores the input anew on each run, so the
// bundle has to exist before the first load. A load that gives no character counts as a refusal.
// One that succeeds must have an active animation with components, its root attached to the
// character, or the process aborts.
NSDictionary* part(const char* name, int x, NSArray* children) {
    NSDictionary* keyframe = NSDictionary::dictionaryWithEntries({
        {"index", NSNumber::numberWithInt(0)},
        {"position.x", NSNumber::numberWithInt(x)},
        {"relativeImagePath", NSString::stringWithString("torso-hd.png")},
    });
    return NSDictionary::dictionaryWithEntries({
        {"name", NSString::stringWithString(name)},
        {"keyframes", NSArray::arrayWithObjects({keyframe})},
        {"children", children},
    });
}

// The bundle: "pair.character" (two parts) and the pictures the seeds name.
std::string bundle() {
    // A static local is initialised once, so the first call writes the files and later calls only
    // return the folder. The inner pool takes the temporary dictionaries; just the path string
    // leaves it.
    static std::string dir = [] {
        const std::string d = fuzzScratchDir("fuzzcharacter");
        NSAutoreleasePool pool;
        NSDictionary* child = NSDictionary::dictionaryWithObject(part("arm", 20, NSArray::array()), "component");
        NSDictionary* pair = NSDictionary::dictionaryWithEntries({
            {"AnimationTime", NSNumber::numberWithInt(400)},
            {"FrameTime", NSNumber::numberWithInt(100)},
            {"component", part("torso", 10, NSArray::arrayWithObjects({child}))},
        });
        std::vector<uint8_t> rgba(8 * 8 * 4, 200);
        if (!pair->writeToFile(d + "/pair.character", true) ||
            !fixtures::writeFile(d + "/torso.png", fixtures::encodeRGBAPNG(8, 8, rgba)) ||
            !fixtures::writeFile(d + "/arm.png", fixtures::encodeRGBAPNG(8, 8, rgba)))
            std::abort();
        return d;
    }();
    return dir;
}

void run(GameEngineAnimatedCharacter* c) {
    // Order matters: the ordinary steps after NAN and INFINITY show whether the character still
    // ticks once it has been fed them.
    for (float dt : {0.016f, 0.5f, 7.0f, -3.0f, NAN, INFINITY, 1e9f, 0.1f}) c->tick(dt);
}

void sample(GameEngineAnimatedCharacterAnimation* a) {
    if (!a) return;
    for (const auto& component : a->components())
        for (float t : {-1.0f, 0.0f, 99.5f, 4899.0f, 4950.0f, 1e30f, NAN, -INFINITY}) {
            GameEngineAnimatedCharacterKeyframe k;
            component->getInterpolationData(t, k);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    fuzz_gl::ensureContext();
    fuzzBundleInput(bundle(), "fuzz.character", data, size);

    if (GameEngineAnimatedCharacter* c = GameEngineAnimatedCharacter::characterWithFile("fuzz")) {
        GameEngineAnimatedCharacterAnimation* fuzz = c->activeAnimation();
        // The null test comes first because the other two dereference the pointer.
        if (!fuzz || fuzz->components().empty() || fuzz->root()->parent() != c) std::abort();
        run(c);
        // Sampled while this animation is still the active one; the pointer is not used after the
        // switch below.
        sample(fuzz);
        c->playAnimation("pair", 0.3f, 0.2f);
        run(c);
        c->playAnimation("fuzz", 0.4f, 1e6f);
        run(c);
        c->playAnimation("fuzz", NAN, -INFINITY);
        run(c);
    }
    // Into the file from a pose of the fixed one.
    if (GameEngineAnimatedCharacter* c = GameEngineAnimatedCharacter::characterWithFile("pair")) {
        // Moves the fixed animation on first, so the morph does not begin at its starting time.
        c->tick(0.15f);
        c->playAnimation("fuzz", 0.25f, 0.3f);
        run(c);
        if (c->activeAnimation()->root()->parent() != c) std::abort();
    }
    // Reached whether or not the loads succeeded, so pictures cached for this input are not
    // carried into the next.
    CCTextureCache::purgeSharedTextureCache();
    return 0;
}
