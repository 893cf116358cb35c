/*
 * Supplies the content-scale code with an iPad query answered by UIDevice and has profile changes
 * refresh it.
 */
#include "ccPlatformDevice.h"

#include "UIKit/UIDevice.h"
#include "ccContentScale.h"

namespace {
bool deviceIsPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }
}  // namespace

void ccInstallPlatformDevice() {
    ccSetDeviceIsPadQuery(&deviceIsPad);
    UIDevice::addProfileObserver(&ccRefreshDeviceIdiom);
}
