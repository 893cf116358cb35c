#pragma once
// What the image picker tells the screen that opened it. The picker never
// closes itself: the delegate dismisses it.
//
// Two generations of the "picked" call exist. The picker makes the newer
// one (the info dictionary) when the delegate says it implements it, else
// the older one (the image and its editing information) when the delegate
// says it implements that, as the platform asks respondsToSelector:.
#include "UIKit/UINavigationController.h"

class NSDictionary;
class UIImage;
class UIImagePickerController;

// Keys of the info dictionary. The original image is missing when the
// chosen file could not be decoded; the media URL is the file's path.
inline constexpr const char* UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
inline constexpr const char* UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr const char* UIImagePickerControllerEditedImage = "UIImagePickerControllerEditedImage";
inline constexpr const char* UIImagePickerControllerMediaURL = "UIImagePickerControllerMediaURL";

class UIImagePickerControllerDelegate : public UINavigationControllerDelegate {
public:
    ~UIImagePickerControllerDelegate() override = default;
    virtual bool respondsToDidFinishPickingMediaWithInfo() const { return false; }
    virtual bool respondsToDidFinishPickingImage() const { return false; }
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController*, NSDictionary*) {}
    // `image` is nullptr when the chosen file could not be decoded.
    virtual void imagePickerControllerDidFinishPickingImage(UIImagePickerController*, UIImage*, NSDictionary*) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController*) {}
};
