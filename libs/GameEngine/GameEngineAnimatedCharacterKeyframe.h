#pragma once
// One keyframe slot of an animated character's component, copied by value.
#include "CCTexture2D.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/Ref.h"

struct GameEngineAnimatedCharacterKeyframe {
    // Set when the slot holds a keyframe from the file.
    bool valid = false;
    // Points, in the parent component's coordinates.
    CGPoint position{0, 0};
    // Degrees, clockwise as nodes store it.
    float rotation = 0;
    // The keyframe's image, when it names one.
    Ref<CCTexture2D> texture;
    // Pivot of the image in points from its lower-left corner.
    CGPoint anchorPoint{0, 0};
};
