#pragma once
// The invitation flow on the dashboard the game opens, against the loopback
// server: the friends fixture's player "77" (Robin) following Kit ("2") and
// Mira ("3"), the game's invite definitions, and an address book of three
// persons: Ada Lovelace (a phone and an e-mail), Grace (an e-mail only) and
// a person without names (a phone only).
#include <string>
#include <vector>

#include "../friends/FriendsFixture.h"
#include "ABAddressBook.h"
#include "ABPeoplePickerNavigationController.h"
#include "OFInviteService.h"
#include "OFSelectInviteTypeController.h"
#include "SocialTestServerSendInviteRoutes.h"
#include "UIKit/UIAlertView.h"
#include "OFDashboardScreens.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"

class InviteOnDashboard : public FriendsOnDashboard {
public:
    static constexpr const char* kSuggested = "Come fly with me through the cave!";
    static constexpr const char* kIncentive = "Earn 100 feathers for every friend who joins.";

    explicit InviteOnDashboard(const std::string& profile = "iphone") : FriendsOnDashboard(profile) {
        OFInviteService::initializeService();
        installSendInviteRoutes(server, {{"def-7", "friends", "", kIncentive, kSuggested},
                                         {"def-8", "rivals", "", "Beat them all.", "Think you can beat me?"}});
        server.addFollow("77", "2");
        server.addFollow("77", "3");
        ABPerson ada;
        ada.recordId = 11;
        ada.firstName = "Ada";
        ada.lastName = "Lovelace";
        ada.phones = {"+44 20 7946 0001"};
        ada.emails = {"ada@example.com"};
        ABPerson grace;
        grace.recordId = 12;
        grace.firstName = "Grace";
        grace.emails = {"grace@example.com"};
        ABPerson nameless;
        nameless.recordId = 13;
        nameless.phones = {"555 0134"};
        ABAddressBook::setPeople({ada, grace, nameless});
    }
    ~InviteOnDashboard() {
        if (VuzoVedev::isDashboardHubOpen()) game->close();
        ABAddressBook::removeAllPeople();
        OFInviteService::shutdownService();
    }

    // The flow inside the dashboard, as the game's launcher opens it.
    OFSelectInviteTypeController* openFlow(const std::string& identifier = "friends") {
        VuzoVedev::launchDashboardWithSpecificInvite(identifier);
        driver().advance(0.7);
        if (!spinUntil([&] { return dynamic_cast<OFSelectInviteTypeController*>(top()) != nullptr; })) return nullptr;
        settle();
        return dynamic_cast<OFSelectInviteTypeController*>(top());
    }
    // Taps the view showing that text, then lets what it starts finish.
    bool tapText(const std::string& text) {
        // Over the dashboard, the people picker's own views come first.
        UIView* view = nullptr;
        if (ABPeoplePickerNavigationController* picker = peoplePicker(); picker && picker->viewIfLoaded()) {
            UIView* top = picker->view();
            view = driver().find([&](UIView* v) {
                if (UITestDriver::textOf(v) != text || !UITestDriver::isShown(v)) return false;
                for (UIView* up = v; up; up = up->superview())
                    if (up == top) return true;
                return false;
            });
        }
        if (!view) view = driver().findByText(text);
        if (!view) return false;
        // A row scrolled out of the list is first scrolled into it, as a player would.
        UITableViewCell* cell = nullptr;
        for (UIView* v = view; v; v = v->superview()) {
            if (!cell) cell = dynamic_cast<UITableViewCell*>(v);
            if (auto* table = dynamic_cast<UITableView*>(v); table && cell) {
                table->scrollRectToVisible(cell->frame(), false);
                driver().settle();
                break;
            }
        }
        driver().tap(view);
        settle();
        return true;
    }
    // On the friends picker: checks those friends and goes back with "Done".
    bool pickFriends(const std::vector<std::string>& names) {
        if (!tapText("Rivor Friends")) return false;
        for (const std::string& name : names)
            if (!tapText(name)) return false;
        return tapText("Done");
    }
    // The people picker on the screen: the root's modal (inside the dashboard on the large screen).
    ABPeoplePickerNavigationController* peoplePicker() const {
        UIViewController* root = VuzoVedev::getRootController();
        OFDashboardScreens* screens = OFDashboardScreens::installed();
        return root && screens ? dynamic_cast<ABPeoplePickerNavigationController*>(screens->modalController(root)) : nullptr;
    }
    // On the contacts picker: the people picker's person, then one of their values.
    bool addContact(const std::string& person, const std::string& value) {
        return tapText("Add Contact") && tapText(person) && tapText(value);
    }
    std::string alertTitle() const {
        auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->title();
    }
    std::vector<std::string> rows() const {
        auto* list = dynamic_cast<UITableViewController*>(top());
        return list ? UITestDriver::visibleRows(list->tableView()) : std::vector<std::string>{};
    }
};
