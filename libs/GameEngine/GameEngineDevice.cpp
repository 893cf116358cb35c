#include "GameEngineDevice.h"

#include "UIKit/UIDevice.h"

NS_IMPLEMENT_CLASS(GameEngineDevice, NSObject)

GameEngineDevice* GameEngineDevice::Instance() {
    static GameEngineDevice* device = nullptr;
    if (!device) device = NSMake<GameEngineDevice>([](GameEngineDevice* d) { return d->init(); });
    return device;
}

bool GameEngineDevice::hasDeviceMultitasking() const {
    UIDevice* device = UIDevice::currentDevice();
    static const SEL multitasking = sel("isMultitaskingSupported");
    if (!device->respondsToSelector(multitasking)) return false;
    return device->isMultitaskingSupported();
}
