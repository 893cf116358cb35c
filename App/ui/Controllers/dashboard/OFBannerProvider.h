#pragma once
// A screen that shows a banner above its content in a framed stack: the
// stack loads the cell of that name and feeds it the screen's resource.
#include <string>

class OFResource;

class OFBannerProvider {
public:
    virtual ~OFBannerProvider() = default;
    virtual bool isBannerAvailableNow() = 0;
    virtual std::string bannerCellControllerName() = 0;
    virtual OFResource* getBannerResource() = 0;
    virtual void onBannerClicked() = 0;
};
