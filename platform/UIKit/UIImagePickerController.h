#pragma once
// The system's image picker. There is no camera on this platform:
// isSourceTypeAvailable answers NO for it. The photo library (and the saved
// photos album, the same thing here) is the PNG and JPEG files of
// "Library/Photos" in the player's home, listed by name when the picker is
// made. Editing flags are kept and change nothing: the picked image is the
// file's own. Main thread only.
#include <string>

#include "UIKit/UIImagePickerControllerDelegate.h"
#include "UIKit/UINavigationController.h"

enum UIImagePickerControllerSourceType {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

class UIImagePickerController : public UINavigationController {
    NS_CLASS(UIImagePickerController, UINavigationController)

    // Lists the library as it is now.
    bool init() override;

    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
    // "<home>/Library/Photos".
    static std::string photoLibraryDirectory();

    UIImagePickerControllerSourceType sourceType() const { return mSourceType; }
    // An unavailable source is refused (the platform raises; here it is kept unchanged).
    void setSourceType(UIImagePickerControllerSourceType type);
    bool allowsEditing() const { return mAllowsEditing; }
    void setAllowsEditing(bool allows) { mAllowsEditing = allows; }
    bool allowsImageEditing() const { return mAllowsEditing; }
    void setAllowsImageEditing(bool allows) { mAllowsEditing = allows; }

    // Not retained. Also the navigation delegate, as on the platform.
    UIImagePickerControllerDelegate* pickerDelegate() const { return mPickerDelegate; }
    void setDelegate(UIImagePickerControllerDelegate* delegate);

    // What the library's rows call; tests may hand an image in directly.
    // The file is decoded here: one that does not decode is passed on with
    // no image, for the delegate to refuse.
    void pickFileAtPath(const std::string& path);
    void pickImage(UIImage* image, const std::string& path = "");
    void cancel();

private:
    UIImagePickerControllerSourceType mSourceType = UIImagePickerControllerSourceTypePhotoLibrary;
    bool mAllowsEditing = false;
    UIImagePickerControllerDelegate* mPickerDelegate = nullptr;
};
