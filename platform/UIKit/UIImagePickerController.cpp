/*
 * Shows the photo folder as a navigation controller and reports the outcome to one delegate. init
 * builds the list controller and hands it this picker; a choice comes back through pickFileAtPath
 * and pickImage, a dismissal through cancel. Both only tell the delegate and do not take the
 * picker off the screen themselves.
 */
#include "UIImagePickerController.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerLibraryController.h"

NS_IMPLEMENT_CLASS(UIImagePickerController, UINavigationController)

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
    return type == UIImagePickerControllerSourceTypePhotoLibrary ||
           type == UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

std::string UIImagePickerController::photoLibraryDirectory() { return NSLibraryDirectory() + "/Photos"; }

bool UIImagePickerController::init() {
    const std::string folder = photoLibraryDirectory();
    // Made first because the navigation initialiser takes it as its root; if the list cannot be
    // made, the whole init fails.
    auto* library = NSMakeAutoreleased<UIImagePickerLibraryController>(
        [this, &folder](UIImagePickerLibraryController* c) { return c->initWithPicker(this, folder); });
    return library && initWithRootViewController(library);
}

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
    if (isSourceTypeAvailable(type)) mSourceType = type;
}

void UIImagePickerController::setDelegate(UIImagePickerControllerDelegate* delegate) {
    // Kept in two places: here for the picked and cancelled calls, in the base class for the
    // navigation ones.
    mPickerDelegate = delegate;
    UINavigationController::setDelegate(delegate);
}

void UIImagePickerController::pickFileAtPath(const std::string& path) {
    pickImage(UIImage::imageWithContentsOfFile(path), path);
}

void UIImagePickerController::pickImage(UIImage* image, const std::string& path) {
    // Keeps the picker alive through the call, as the delegate may drop the last other reference
    // to it in its answer; cancel does the same.
    Ref<UIImagePickerController> keep(this);
    UIImagePickerControllerDelegate* delegate = mPickerDelegate;
    if (!delegate) return;
    // A delegate that takes both calls gets only this one, and one that takes neither is told
    // nothing.
    if (delegate->respondsToDidFinishPickingMediaWithInfo()) {
        NSMutableDictionary* info = NSMutableDictionary::dictionaryWithObject(
            NSString::stringWithString("public.image"), UIImagePickerControllerMediaType);
        // A file that did not decode leaves the image key out, and an image handed in without a
        // path leaves the URL key out, so the delegate must expect either to be absent.
        if (image) info->setObject(image, UIImagePickerControllerOriginalImage);
        if (!path.empty()) info->setObject(NSString::stringWithString(path), UIImagePickerControllerMediaURL);
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    } else if (delegate->respondsToDidFinishPickingImage()) {
        delegate->imagePickerControllerDidFinishPickingImage(this, image, NSDictionary::dictionary());
    }
}

void UIImagePickerController::cancel() {
    Ref<UIImagePickerController> keep(this);
    if (mPickerDelegate) mPickerDelegate->imagePickerControllerDidCancel(this);
}
