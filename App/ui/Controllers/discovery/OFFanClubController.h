#pragma once
// The game's fan club ("FanClub"): a menu of rows, each shown only when the
// game offers it — make the game a favourite, invite a friend (games with
// in-app purchases), the developer's announcements (with the unread count
// on the running game's club), the newsletter, a feature suggestion in the
// forums (when players' content is allowed) and the developer's other games
// (when there are featured games). The visit is reported once per screen.
#include <string>

#include "OFBannerProvider.h"
#include "OFTableStaticControllerHelper.h"

class OFFanClubCell;
class OFGameProfilePageInfo;

class OFFanClubController : public OFTableStaticControllerHelper, public OFBannerProvider {
    NS_CLASS(OFFanClubController, OFTableStaticControllerHelper)

    bool registeredView() const { return mRegisteredView; }
    // The game the club is about: the stack's game, else the running game.
    OFGameProfilePageInfo* pageContextGame() const;

    NSMutableArray* buildTableSectionDescriptions() override;
    OFFanClubCell* createCell(const std::string& title, const std::string& iconName,
                              const std::string& controllerName, const std::string& selector);
    void onCellWasClicked(NSObject* resource, NSIndexPath* path) override;
    std::string getNoDataFoundMessage() override { return ""; }
    void viewWillAppear(bool animated) override;

    // --- what the rows without a screen name do ------------------------------------------
    void inviteFriends();
    void createSuggestionBrowser();
    void createDeveloperRecommendationsBrowser();

    // --- no banner over the menu ------------------------------------------------------------
    bool isBannerAvailableNow() override { return false; }
    std::string bannerCellControllerName() override { return "GameDiscoveryImageHyperlink"; }
    OFResource* getBannerResource() override { return nullptr; }
    void onBannerClicked() override {}

private:
    OFFanClubCell* cellAt(NSIndexPath* path) const;
    bool mRegisteredView = false;
};
