#pragma once
// The image picker as the profile picture chooser opens it: shown modally,
// animated, from the dashboard's root screen, and hidden the same way.
// (Systems before the modal picker needed a window of its own and the
// status bar saved; every system this runs on presents it modally.)
#include "UIKit/UIImagePickerController.h"

class OFCustomImagePickerController : public UIImagePickerController {
    NS_CLASS(OFCustomImagePickerController, UIImagePickerController)

    // From the root screen; `fallback` presents it when no dashboard is open.
    void show(UIViewController* fallback = nullptr);
    // Dismisses it from whoever presented it.
    void hide();
};
