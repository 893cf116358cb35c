#include "OFFramedControllerInfo.h"

#include "OFGameProfilePageInfo.h"
#include "OFBannerCell.h"
#include "OFUser.h"
#include "UIKit/UIViewController.h"

NS_IMPLEMENT_CLASS(OFFramedControllerInfo, NSObject)

OFFramedControllerInfo* OFFramedControllerInfo::withController(UIViewController* controller,
                                                               OFGameProfilePageInfo* game) {
    auto* info = NSCreate<OFFramedControllerInfo>();
    info->controller_ = controller;
    info->clientApplicationInfo_ = game;
    return info;
}

OFFramedControllerInfo::~OFFramedControllerInfo() { setBanner(nullptr); }

void OFFramedControllerInfo::setBanner(OFBannerCell* banner) {
    // The cell does not retain its screen, and it may outlive this entry
    // (still in the strip as the screen slides away, or under a finger): a
    // tap on it then must not reach a screen that went with the entry.
    if (banner_ && banner_.get() != banner && banner_->bannerProvider() == controller_.get())
        banner_->setBannerProvider(nullptr);
    banner_ = banner;
}
void OFFramedControllerInfo::setUser(OFUser* user) { user_ = user; }
void OFFramedControllerInfo::setComparedToUser(OFUser* user) { comparedToUser_ = user; }
void OFFramedControllerInfo::setClientApplicationInfo(OFGameProfilePageInfo* info) { clientApplicationInfo_ = info; }
