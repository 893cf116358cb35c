#pragma once
// The fan club's screens on the dashboard the game opens, against the
// loopback server: the discovery fixture's player and game ("bird-cave",
// "Bird Cave") with its profile set as the running game's, the fan club's
// routes for it and for another game ("kite"), and the announcements service.
#include <string>

#include "DiscoveryFixture.h"
#include "OFAnnouncementService.h"
#include "OFGameProfilePageInfo.h"
#include "SocialTestServerFanClubRoutes.h"

class FanClubOnDashboard : public DiscoveryOnDashboard {
public:
    static constexpr const char* kOtherGameId = "kite";

    explicit FanClubOnDashboard(const std::string& profile = "iphone") : DiscoveryOnDashboard(profile) {
        fanClub = installFanClubRoutes(server, {kGameId, kOtherGameId});
        OFAnnouncementService::initializeService();
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
        setLocalGame(true, true);
    }
    ~FanClubOnDashboard() {
        VuzoVedev::setDashboardOrientation(1);
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
        VuzoVedev::setLocalGameProfileInfo(savedLocalGame.get());
        OFAnnouncementService::shutdownService();
    }

    static OFGameProfilePageInfo* gameInfo(const std::string& id, const std::string& name) {
        OFGameProfilePageInfo* info = OFGameProfilePageInfo::defaultInfo(name, name);
        info->setResourceId(id);
        return info;
    }
    // The running game's profile with or without in-app purchases and featured games.
    void setLocalGame(bool purchases, bool featured) {
        OFGameProfilePageInfo* info = gameInfo(kGameId, "Bird Cave");
        info->setHasiPurchase(purchases);
        info->setHasFeaturedApplication(featured);
        VuzoVedev::setLocalGameProfileInfo(info);
    }
    // The stack's top screen now concerns that game; screens pushed next inherit it.
    void concern(OFGameProfilePageInfo* game) { framed()->changeGameContext(game); }

    std::shared_ptr<FanClubRoutes> fanClub;
    Ref<OFGameProfilePageInfo> savedLocalGame = VuzoVedev::localGameProfileInfo();
};
