#pragma once
// Insets of a rectangle's four edges, as buttons and scroll views take them.
#include "Foundation/CGGeometry.h"

struct UIEdgeInsets {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};

inline UIEdgeInsets UIEdgeInsetsMake(float top, float left, float bottom, float right) {
    return UIEdgeInsets{top, left, bottom, right};
}
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline bool UIEdgeInsetsEqualToEdgeInsets(UIEdgeInsets a, UIEdgeInsets b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
// The rectangle shrunk by the insets (grown by negative ones); never below a size of 0.
inline CGRect UIEdgeInsetsInsetRect(CGRect r, UIEdgeInsets in) {
    r = CGRectStandardize(r);
    float w = r.size.width - in.left - in.right, h = r.size.height - in.top - in.bottom;
    return CGRectMake(r.origin.x + in.left, r.origin.y + in.top, w > 0 ? w : 0, h > 0 ? h : 0);
}
