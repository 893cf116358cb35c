/*
 * Finds the nib by name and instantiates it for the owner, or gives nullptr without one.
 */
#include "UIKit/NSBundle+UINibLoading.h"

#include "UIKit/UINib.h"

NSArray* NSBundleLoadNibNamed(NSBundle* bundle, const std::string& name, NSObject* owner, NSDictionary* options) {
    UINib* nib = UINib::nibWithNibName(name, bundle);
    return nib ? nib->instantiateWithOwner(owner, options) : nullptr;
}
