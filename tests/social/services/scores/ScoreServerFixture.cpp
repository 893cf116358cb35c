/*
 * Registers the catcher's two methods under the selectors its invocations use.
 */
#include "ScoreServerFixture.h"

NS_IMPLEMENT_CLASS(OutcomeCatcher, NSObject, cls.method("succeeded:", &OutcomeCatcher::succeeded);
                   cls.method("failed:", &OutcomeCatcher::failed);)
