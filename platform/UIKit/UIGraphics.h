#pragma once
// The current drawing context of the calling thread: views and text draw
// into whichever context was pushed last. Contexts pushed are retained until
// popped.
#include "CoreGraphics/CGBitmapContext.h"

void UIGraphicsPushContext(CGContextRef context);
// Nothing when none was pushed.
void UIGraphicsPopContext();
// nullptr when none.
CGContextRef UIGraphicsGetCurrentContext();
