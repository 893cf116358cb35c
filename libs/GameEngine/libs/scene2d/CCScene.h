#pragma once
// The root node of a screen: as large as the window, anchored in its middle,
// positioned by its origin. Layers and other nodes are added to it; the
// director runs one scene at a time.
#include "CCNode.h"

class CCScene : public CCNode {
    NS_CLASS(CCScene, CCNode)

    static CCScene* node();

    // The node's init, then the director's winSize (points, orientation-swapped)
    // as the content size, anchor (0.5, 0.5), not relative to the anchor.
    bool init() override;
};
