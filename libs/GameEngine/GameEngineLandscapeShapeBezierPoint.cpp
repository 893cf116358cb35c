/*
 * Implements the class of a plain record whose fields are set directly.
 */
#include "GameEngineLandscapeShapeBezierPoint.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapeShapeBezierPoint, NSObject)
