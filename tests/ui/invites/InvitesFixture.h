#pragma once
// The received invitations on the dashboard the game opens, against the
// loopback server: the web screens' client (signed-in player "77"), the
// senders Kit ("2") and Ash ("4"), the invitation routes and the service.
#include <memory>
#include <string>
#include <vector>

#include "../web/WebScreenFixture.h"
#include "OFControllerLoaderObjC.h"
#include "OFInviteCell.h"
#include "OFInviteService.h"
#include "OFInvitationsController.h"
#include "OFNavigationController.h"
#include "SocialTestServerReceivedInviteRoutes.h"
#include "UIKit/UITableView.h"

struct InvitesClient : WebScreenClient {
    std::shared_ptr<ReceivedInviteRoutes> invites;

    explicit InvitesClient(const char* profile = "iphone") : WebScreenClient(profile) {
        server.addUser({"2", "Kit", 1200});
        server.addUser({"4", "Ash", 300});
        invites = installReceivedInviteRoutes(server);
        OFInviteService::initializeService();
    }
    ~InvitesClient() {
        if (VuzoVedev::isDashboardHubOpen()) game.close();
        OFInviteService::shutdownService();
    }

    UINavigationController* nav() const { return VuzoVedev::getActiveNavigationController(); }
    UIViewController* top() const { return nav() ? nav()->topViewController() : nullptr; }

    // No request waiting, running or handing its reply on; no loading screen up.
    bool quiet() const {
        auto* stack = dynamic_cast<OFNavigationController*>(nav());
        return !provider->hasWorkInHand() && !(stack && stack->loadingController());
    }
    void settle() {
        spinUntil([&] { return quiet(); });
        game.driver().advance(0.4);
    }

    // The dashboard opened by the game, the list launched onto it and loaded.
    OFInvitationsController* openList() {
        VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
        game.driver().advance(0.7);
        OFControllerLoaderObjC::loader()->loadAndLaunch("Invitations", nullptr);
        game.driver().advance(0.7);
        settle();
        return dynamic_cast<OFInvitationsController*>(top());
    }

    // The list's invitation rows, top first.
    static std::vector<OFInviteCell*> rows(OFInvitationsController* list) {
        std::vector<OFInviteCell*> out;
        for (UITableViewCell* c : list->tableView()->visibleCells())
            if (auto* cell = dynamic_cast<OFInviteCell*>(c)) out.push_back(cell);
        std::sort(out.begin(), out.end(), [](OFInviteCell* a, OFInviteCell* b) { return a->frame().origin.y < b->frame().origin.y; });
        return out;
    }
};
