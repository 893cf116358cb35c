#include "CCProgressTimer.h"

#include <cmath>

#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(CCProgressTimer, CCNode)

CCProgressTimer* CCProgressTimer::node() { return NSCreate<CCProgressTimer>(); }

void CCProgressTimer::setPercentage(float percentage) {
    // NaN would poison the geometry and compares unequal to everything.
    if (std::isnan(percentage)) return;
    if (percentage_ != percentage) {
        percentage_ = clampValue(percentage, 0, 100);
        updateProgress();
    }
}

void CCProgressTimer::updateProgress() {}
