#pragma once
// The Connect dialogs' pictures by the names the dialogs use
// ("images/fbicon.png", "images/close.png", the login and logout buttons),
// drawn with the dashboard's art and found in the client's bundle.
#include <string>

class UIImage;

class OFFBConnectImages {
public:
    // nullptr for a name that is not one of the Connect pictures.
    static UIImage* imageFromFBBundleNamed(const std::string& name);
    // The bundle file that stands for the name ("" when none).
    static std::string bundleFileFor(const std::string& name);
};
