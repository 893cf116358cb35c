/*
 * Implements, once, the class that NS_CLASS declares in the header.
 */
#include "ChallengesFixture.h"

NS_IMPLEMENT_CLASS(ChallengeTestDelegate, NSObject)
