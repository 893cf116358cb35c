#pragma once
// The current drawing context of the calling thread: views and text draw
// into whichever context was pushed last. Contexts pushed are retained until
// popped.
//
// Image contexts: a bitmap of the size in points at a scale (0: the main
// screen's), transparent, flipped like a view's (origin top left, y down),
// made current by Begin and dropped by End; GetImage answers what was drawn.
// A size that is empty, negative, NaN or beyond a bitmap's limits makes no
// context: the current context is then nullptr (drawing does nothing) until
// the matching End.
#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/CGGeometry.h"

class UIImage;

void UIGraphicsPushContext(CGContextRef context);
// Nothing when none was pushed.
void UIGraphicsPopContext();
// nullptr when none.
CGContextRef UIGraphicsGetCurrentContext();

void UIGraphicsBeginImageContext(CGSize size);
// An opaque context answers images without alpha.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, float scale);
// The pixels of the current image context as an image of its scale
// (autoreleased); nullptr when the current context is not an image context.
UIImage* UIGraphicsGetImageFromCurrentImageContext();
// Ends the innermost image context; nothing when there is none.
void UIGraphicsEndImageContext();
