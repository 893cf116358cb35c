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

OFFramedControllerInfo::~OFFramedControllerInfo() = default;

void OFFramedControllerInfo::setBanner(OFBannerCell* banner) { banner_ = banner; }
void OFFramedControllerInfo::setUser(OFUser* user) { user_ = user; }
void OFFramedControllerInfo::setComparedToUser(OFUser* user) { comparedToUser_ = user; }
void OFFramedControllerInfo::setClientApplicationInfo(OFGameProfilePageInfo* info) { clientApplicationInfo_ = info; }
