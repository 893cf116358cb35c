/*
 * Builds the shared audio manager as a side effect of asking for it.
 */
#include "CDAsynchInitialiser.h"

#include "CDAudioManager.h"

NS_IMPLEMENT_CLASS(CDAsynchInitialiser, NSOperation)

void CDAsynchInitialiser::main() {
    super::main();
    CDAudioManager::sharedManager();
}
