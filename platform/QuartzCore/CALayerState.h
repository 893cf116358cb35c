#pragma once
// The values of a layer that animations change, as one frame shows them:
// where the layer sits, its size, opacity, turn and whether it shows, and
// the transition moving its subtree, if one runs.
#include <string>

#include "Foundation/CGGeometry.h"

struct CALayerState {
    CGPoint position = CGPointZero;
    CGRect bounds = CGRectZero;
    float opacity = 1;
    CGAffineTransform transform;
    bool hidden = false;

    // A running transition: its type and subtype, how far it is (0..1, after
    // its timing function), and whether the layer showed when it was added.
    bool inTransition = false;
    std::string transitionType;
    std::string transitionSubtype;
    double transitionProgress = 0;
    bool shownBefore = true;
};
