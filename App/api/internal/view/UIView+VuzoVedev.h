#pragma once
// The client's additions to views: searches of the view tree, the tight size
// of the subviews, the orientation transforms and the placement of in-game
// notifications.
#include "Foundation/CGGeometry.h"
#include "UIKit/UITextField.h"

class NSClass;
class NSObject;
class UIView;

// The view itself when its tag matches, else the first match depth-first; nullptr when none.
UIView* OFFindViewByTag(UIView* view, int tag);
UIView* OFFindViewByClass(UIView* view, const NSClass* klass);
// The view itself or its nearest superview of the class.
UIView* OFFindSuperviewByClass(UIView* view, const NSClass* klass);
// The largest right and bottom edges of the subviews' frames.
CGSize OFSizeThatFitsTight(const UIView* view);
// Views tagged 1, 2, 3 ... until one is missing: text fields get "Next", the
// last one (when a text field) the given type.
void OFSetReturnKeyForAllTextFields(UIView* view, UIReturnKeyType type);
// Every text field and text view below the view without a delegate gets this one.
void OFSetDelegateForAllTextFields(UIView* view, NSObject* delegate);
// For interface orientations 2, 3 and 4; the identity for any other.
CGAffineTransform OFTransformToInterfaceOrientation(int orientation);
// The dashboard is landscape and the view is at most half the screen's width plus height wide.
bool OFIsRotatedInternally(const UIView* view);

struct OFNotificationLocation {
    CGRect frame;
    CGAffineTransform transform;
    CGPoint slideOffset;
};
// Where a notification view of the given height goes inside `receiver` for a
// position (0 top left, 1 bottom left, 2 top right, 3 bottom right on a large
// screen; 0 top and 1 bottom on a small one) and a slide distance.
OFNotificationLocation OFFindSubviewLocation(const UIView* receiver, const UIView* notification, int position,
                                             float slide);
