/*
 * Presents the picker on the dashboard's root controller or else the given fallback, and does
 * nothing when neither exists.
 */
#include "OFCustomImagePickerController.h"

#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFCustomImagePickerController, UIImagePickerController)

void OFCustomImagePickerController::show(UIViewController* fallback) {
    UIViewController* presenter = VuzoVedev::getRootController();
    if (!presenter) presenter = fallback;
    if (!presenter) return;
    presenter->presentModalViewController(this, true);
}

void OFCustomImagePickerController::hide() {
    // Dismissal can drop the last reference to the picker.
    Ref<OFCustomImagePickerController> keep(this);
    if (parentViewController()) dismissModalViewControllerAnimated(true);
}
