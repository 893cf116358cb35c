#include "UIKit/UIGraphics.h"

#include <vector>

#include "Foundation/Ref.h"

namespace {
std::vector<Ref<CGContext>>& stack() {
    thread_local std::vector<Ref<CGContext>> contexts;
    return contexts;
}
}  // namespace

void UIGraphicsPushContext(CGContextRef context) { stack().emplace_back(context); }

void UIGraphicsPopContext() {
    if (!stack().empty()) stack().pop_back();
}

CGContextRef UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().get(); }
