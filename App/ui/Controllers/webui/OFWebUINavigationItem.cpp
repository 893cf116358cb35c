/*
 * Registers the navigation item class, whose accessors are inline in its header.
 */
#include "OFWebUINavigationItem.h"

#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(OFWebUINavigationItem, UINavigationItem)
