#include "QuartzCore/CALayer.h"

NS_IMPLEMENT_CLASS(CALayer, NSObject)
