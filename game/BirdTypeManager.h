#pragma once
// The fixed table of the seven bird kinds, in index order (the index is the
// kind's ability code). One per process, reached through Instance().
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class BirdType;

class BirdTypeManager : public NSObject {
    NS_CLASS(BirdTypeManager, NSObject)

    static BirdTypeManager* Instance();

    bool init() override;
    // nullptr for an index outside 0..count-1.
    BirdType* getBirdTypeAt(int index) const;
    BirdType* birdTypeForType(int type) const { return getBirdTypeAt(type); }
    int count() const { return static_cast<int>(birdTypes_->count()); }
    void addBirdType(BirdType* type);

private:
    Ref<CCArray> birdTypes_;
};
