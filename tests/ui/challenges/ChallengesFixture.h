#pragma once
// The challenge screens on the dashboard the game opens, against the loopback
// server: the friends fixture's player "77" (Robin) with Kit ("2"), Mira
// ("3"), Ash ("4") and Bea ("5"), the challenge routes with three types
// (a multi-attempt and a one-shot one of this game, one of another game) and
// the challenge services; a challenge delegate of the test's own, which says
// which of the optional methods it has and records each call.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../friends/FriendsFixture.h"
#include "Foundation/NSData.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionService.h"
#include "OFChallengeDelegate.h"
#include "OFChallengeListController.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFDelegatesContainer.h"
#include "SocialTestServerChallengeRoutes.h"
#include "UIKit/UITableView.h"

class ChallengeTestDelegate : public NSObject, public OFChallengeDelegate {
    NS_CLASS(ChallengeTestDelegate, NSObject)
public:
    std::set<Method> has;
    std::vector<std::string> calls;
    Ref<OFChallengeToUser> launched;
    Ref<NSData> launchedData;
    bool launchedWithData = false;

    bool implements(Method method) const override { return has.count(method) > 0; }
    void userLaunchedChallenge(OFChallengeToUser* challenge, NSData* data) override {
        calls.push_back("userLaunchedChallenge");
        launched = challenge;
        launchedData = data;
        launchedWithData = data != nullptr;
    }
    void userRestartedChallenge() override { calls.push_back("userRestartedChallenge"); }
    void userRestartedCreateChallenge() override { calls.push_back("userRestartedCreateChallenge"); }
    void createStrongerChallenge() override { calls.push_back("createStrongerChallenge"); }
    void userSentChallenges() override { calls.push_back("userSentChallenges"); }
    void sendChallengeScreenClosed() override { calls.push_back("sendChallengeScreenClosed"); }
    void completedChallengeScreenClosed() override { calls.push_back("completedChallengeScreenClosed"); }
};

class ChallengesOnDashboard : public FriendsOnDashboard {
public:
    static constexpr const char* kOtherGameId = "cave-racer";

    explicit ChallengesOnDashboard(const std::string& profile = "iphone") : FriendsOnDashboard(profile) {
        challenges = installChallengeRoutes(server);
        OFChallengeService::initializeService();
        OFChallengeDefinitionService::initializeService();
        challenges->define({"d-multi", "Cave Sprint", kGameId, true, ""});
        challenges->define({"d-one", "One Breath", kGameId, false, ""});
        challenges->define({"d-other", "Tunnel Race", kOtherGameId, true, ""});
        savedDelegates = VuzoVedev::delegates();
        savedUnviewed = VuzoVedev::unviewedChallengesCount();
    }
    ~ChallengesOnDashboard() {
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        VuzoVedev::setDelegates(savedDelegates.get());
        VuzoVedev::setUnviewedChallengesCount(savedUnviewed);
        OFChallengeDefinitionService::shutdownService();
        OFChallengeService::shutdownService();
    }

    // Registers the game's challenge delegate with those optional methods.
    ChallengeTestDelegate* useDelegate(std::set<OFChallengeDelegate::Method> methods) {
        delegate = NSCreate<ChallengeTestDelegate>();
        delegate->has = std::move(methods);
        VuzoVedev::setDelegates(OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, delegate.get(), nullptr));
        return delegate.get();
    }

    // The game opens the dashboard; the list of that type is pushed for that
    // game (empty: none), compared with that player when given, and loads.
    OFChallengeListController* openList(int type = OFChallengeListController::kPending,
                                        const std::string& gameId = kGameId, OFUser* compared = nullptr) {
        openDashboard();
        auto* list = dynamic_cast<OFChallengeListController*>(OFControllerLoaderObjC::loader()->load("ChallengeList"));
        if (!list || !framed()) return nullptr;
        list->setListType(type);
        list->setClientApplicationId(gameId);
        if (compared)
            framed()->pushViewControllerComparedTo(list, false, compared);
        else
            framed()->pushViewController(list, false);
        driver().advance(0.6);
        settle();
        return list;
    }

    // The visible cells of that kind, top first.
    template <class Cell>
    static std::vector<Cell*> rows(UITableViewController* list) {
        std::vector<Cell*> out;
        for (UITableViewCell* c : list->tableView()->visibleCells())
            if (auto* cell = dynamic_cast<Cell*>(c)) out.push_back(cell);
        std::sort(out.begin(), out.end(), [](Cell* a, Cell* b) { return a->frame().origin.y < b->frame().origin.y; });
        return out;
    }

    std::shared_ptr<ChallengeRoutes> challenges;
    Ref<ChallengeTestDelegate> delegate;
    Ref<OFDelegatesContainer> savedDelegates;
    long savedUnviewed = 0;
};

// Robin's friends to challenge: Kit, Mira, Ash and Bea, who play this game,
// as the server lists users to challenge: plain users, by name.
inline void befriend(ChallengesOnDashboard& d) {
    for (const char* id : {"2", "3", "4", "5"}) d.server.addFollow("77", id);
    SocialTestServer* server = &d.server;
    d.server.route("GET", "/users.xml", [server](const SocialTestServer::LoggedRequest& r, const std::string& caller) {
        std::vector<SocialTestServer::User> chosen;
        const auto follows = server->follows();
        for (const SocialTestServer::User& u : server->users())
            if (follows.count({caller, u.id}) || u.id == r.param("challenger_user_id")) chosen.push_back(u);
        std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        std::vector<std::string> elements;
        for (const auto& u : chosen) elements.push_back(SocialTestServer::userXml(u));
        const int n = static_cast<int>(elements.size());
        return SocialTestServer::Reply{200, SocialTestServer::list("users", elements,
                                                                   SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    });
}

// A finished challenge of Kit's to Robin, shown by the game's own call.
inline OFChallengeToUser* finished(const std::string& definitionId, bool multiAttempt, int result) {
    OFChallengeDefinition* definition = NSCreate<OFChallengeDefinition>();
    definition->setResourceId(definitionId);
    definition->setTitle("Cave Sprint");
    definition->setMultiAttempt(multiAttempt);
    OFChallenge* challenge = NSCreate<OFChallenge>();
    challenge->setResourceId("c1");
    challenge->setChallengeDefinition(definition);
    challenge->setChallenger(peopleUser("2", "Kit"));
    challenge->setChallengeDescription("Fly 500 m without a seed");
    challenge->setUserMessage("Beat this!");
    OFChallengeToUser* record = NSCreate<OFChallengeToUser>();
    record->setResourceId("cu1");
    record->setChallenge(challenge);
    record->setRecipient(peopleUser("77", "Robin"));
    record->setResult(result);
    return record;
}
