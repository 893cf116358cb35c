#pragma once
// The developer's other games ("FeaturedGames"), a page of the server.
#include "OFWebViewController.h"

class OFFeaturedGamesController : public OFWebViewController {
    NS_CLASS(OFFeaturedGamesController, OFWebViewController)

    std::string getAction() override { return "featured_apps_by_dev.iphone"; }
    std::string getTitle() override { return "Featured Games"; }
    NSArray* getParameters() override;
};
