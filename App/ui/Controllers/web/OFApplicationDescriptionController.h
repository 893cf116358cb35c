#pragma once
// A game's store description ("ApplicationDescription"): the server's page
// for the game, told where it was opened from for the server's statistics.
#include <string>

#include "OFWebViewController.h"

class OFApplicationDescriptionController : public OFWebViewController {
    NS_CLASS(OFApplicationDescriptionController, OFWebViewController)

    // Loaded by name with both set (autoreleased); the caller pushes it.
    static OFApplicationDescriptionController* applicationDescriptionForId(const std::string& resourceId,
                                                                           const std::string& appBannerPlacement);

    const std::string& resourceId() const { return resourceId_; }
    void setResourceId(const std::string& id) { resourceId_ = id; }
    const std::string& appBannerPlacement() const { return appBannerPlacement_; }
    void setAppBannerPlacement(const std::string& placement) { appBannerPlacement_ = placement; }
    // Loader parameters: "appid" is the game.
    void customLoader(NSObject* params);

    std::string getAction() override;
    std::string getTitle() override { return "Info"; }
    NSArray* getParameters() override;
    std::string notificationString() override { return "Downloaded Application Description"; }

private:
    std::string resourceId_;
    std::string appBannerPlacement_;
};
