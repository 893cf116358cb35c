/*
 * Reads the keyboard's size out of a notification's user info, preferring the end frame over the
 * older bounds entry.
 */
#include "UIWindow+VuzoVedev.h"

#include <utility>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIKeyboard.h"
#include "VuzoVedev.h"

CGSize OFGetKeyboardSize(const NSDictionary* userInfo) {
    if (!userInfo) return CGSizeZero;
    if (auto* end = NSCast<NSValue>(userInfo->objectForKey(UIKeyboardFrameEndUserInfoKey))) {
        CGSize size = end->CGRectValue().size;
        const int orientation = VuzoVedev::getDashboardOrientation();
        // The end frame does not follow the dashboard's rotation: in landscape a frame of 162 x
        // 480 stands for a keyboard 480 wide and 162 high.
        if (orientation == 3 || orientation == 4) std::swap(size.width, size.height);
        return size;
    }
    if (auto* bounds = NSCast<NSValue>(userInfo->objectForKey(UIKeyboardBoundsUserInfoKey)))
        return bounds->CGRectValue().size;
    return CGSizeZero;
}
