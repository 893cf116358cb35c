#pragma once
// The fixed table of the seven bird kinds, in the order of their ability
// codes: Kirby, Pablo, Pebbles, Houdini, Smoky, Burpy, Perky.
#include "BirdType.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class BirdTypeManager : public NSObject {
    NS_CLASS(BirdTypeManager, NSObject)

    static BirdTypeManager* Instance();
    // Builds the table and stores "unlocked_kirby".
    bool init() override;

    // nullptr for an index outside 0..count-1.
    BirdType* getBirdTypeAt(int index) const;
    BirdType* birdTypeForType(int type) const { return getBirdTypeAt(type); }
    int count() const;
    void addBirdType(BirdType* kind);

    CCArray* birdTypes() const { return birdTypes_.get(); }

private:
    Ref<CCArray> birdTypes_;
};
