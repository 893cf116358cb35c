#pragma once
// What a framed stack remembers of one pushed screen: the player and the
// compared player it was opened for, the game, and the banner made for it.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFGameProfilePageInfo;
class OFBannerCell;
class OFUser;
class UIViewController;

class OFFramedControllerInfo : public NSObject {
    NS_CLASS(OFFramedControllerInfo, NSObject)

    // Autoreleased.
    static OFFramedControllerInfo* withController(UIViewController* controller, OFGameProfilePageInfo* game);
    ~OFFramedControllerInfo() override;

    UIViewController* controller() const { return controller_.get(); }
    OFBannerCell* banner() const { return banner_.get(); }
    void setBanner(OFBannerCell* banner);
    OFUser* user() const { return user_.get(); }
    void setUser(OFUser* user);
    OFUser* comparedToUser() const { return comparedToUser_.get(); }
    void setComparedToUser(OFUser* user);
    OFGameProfilePageInfo* clientApplicationInfo() const { return clientApplicationInfo_.get(); }
    void setClientApplicationInfo(OFGameProfilePageInfo* info);

private:
    Ref<UIViewController> controller_;
    Ref<OFBannerCell> banner_;
    Ref<OFUser> user_;
    Ref<OFUser> comparedToUser_;
    Ref<OFGameProfilePageInfo> clientApplicationInfo_;
};
