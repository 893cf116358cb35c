/*
 * Maps the picture names used by the Connect dialogs to bundle files and loads the file found.
 */
#include "OFFBConnectImages.h"

#include <utility>

#include "OFImageLoader.h"

std::string OFFBConnectImages::bundleFileFor(const std::string& name) {
    // Names must match exactly, the "images/" prefix included; a new picture needs a row here
    // before it can be shown.
    static const std::pair<const char*, const char*> kFiles[] = {
        {"images/fbicon.png", "OFFBConnectIcon.png"},
        {"images/close.png", "OFFBConnectClose.png"},
        {"images/login.png", "OFFBConnectLogin.png"},
        {"images/login_down.png", "OFFBConnectLoginDown.png"},
        {"images/login2.png", "OFFBConnectLoginWide.png"},
        {"images/login2_down.png", "OFFBConnectLoginWideDown.png"},
        {"images/logout.png", "OFFBConnectLogout.png"},
        {"images/logout_down.png", "OFFBConnectLogoutDown.png"},
    };
    for (const auto& [shown, file] : kFiles)
        if (name == shown) return file;
    return "";
}

UIImage* OFFBConnectImages::imageFromFBBundleNamed(const std::string& name) {
    const std::string file = bundleFileFor(name);
    // An unknown name ends here and does not reach the image loader.
    return file.empty() ? nullptr : OFImageLoader::loadImage(file);
}
