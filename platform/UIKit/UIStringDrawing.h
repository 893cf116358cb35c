#pragma once
// Measuring and drawing strings (UTF-8) in one system font, in place of the
// platform's string drawing additions. Drawing goes into the current context
// (UIGraphicsGetCurrentContext, flipped so that y grows down) with its fill
// colour; without a current context the calls only measure. Sizes are
// rounded up to whole points.
#include <string_view>

#include "Foundation/CGGeometry.h"
#include "Text/TextLayout.h"

class UIFont;

// One line, unbounded.
CGSize sizeWithFont(std::string_view text, UIFont* font);
CGSize sizeWithFont(std::string_view text, UIFont* font, CGSize size,
                    UILineBreakMode mode = UILineBreakModeWordWrap);
// With a line limit (0: none).
CGSize sizeWithFont(std::string_view text, UIFont* font, CGSize size, UILineBreakMode mode,
                    unsigned numberOfLines);

// One line from the point: unbounded, or cut to `width` by the mode.
CGSize drawAtPoint(std::string_view text, CGPoint point, UIFont* font);
CGSize drawAtPoint(std::string_view text, CGPoint point, float width, UIFont* font, UILineBreakMode mode);
CGSize drawInRect(std::string_view text, CGRect rect, UIFont* font, UILineBreakMode mode = UILineBreakModeWordWrap,
                  UITextAlignment alignment = UITextAlignmentLeft, unsigned numberOfLines = 0);
