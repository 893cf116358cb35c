#pragma once
// Creates the shared audio manager on an operation-queue thread (see
// CDAudioManager::initAsynchronously).
#include "Foundation/NSOperation.h"

class CDAsynchInitialiser : public NSOperation {
    NS_CLASS(CDAsynchInitialiser, NSOperation)
    void main() override;
};
