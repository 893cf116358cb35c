#pragma once
// A node that shows part of an image according to a percentage from 0 to
// 100. Only the percentage lives here; the drawing (radial and bar modes,
// the vertex array rebuilt on each change) belongs to the scene effects,
// which override updateProgress.
#include "CCNode.h"

class CCProgressTimer : public CCNode {
    NS_CLASS(CCProgressTimer, CCNode)

    static CCProgressTimer* node();

    float percentage() const { return percentage_; }
    // A value that differs from the current one is stored clamped to
    // [0, 100] and the geometry is rebuilt; an equal value, or NaN, changes
    // nothing.
    void setPercentage(float percentage);

protected:
    // Rebuilds the geometry after a change of percentage; nothing here.
    virtual void updateProgress();

    float percentage_ = 0;
};
