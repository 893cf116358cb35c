#pragma once
// The rectangles of a framed stack's parts, worked out together from what
// shows (in and out of the layout step).
#include "Foundation/CGGeometry.h"
#include "OFFramedNavigationControllerVisibilityFlags.h"

struct OFFramedNavigationFrameInfo {
    CGRect bannerRect{};
    CGRect frameRect{};
    CGRect navBarRect{};
    CGRect bottomViewRect{};
    OFFramedNavigationControllerVisibilityFlags flags;
};
