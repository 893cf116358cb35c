// The invitation flow against the loopback server and an address book of
// three persons: the entry screen's counts and its empty-selection alert,
// the friends and contacts pickers, the people picker, the compose screen,
// the send with what it carries, where "OK" ends the flow, the send's
// failures, the message's editing, the friends picker's stalled refresh,
// and the game's way in.
#include <gtest/gtest.h>

#include "../support/OrdinaryRefusals.h"

#include "Foundation/NSIndexPath.h"
#include "OFContactCell.h"
#include "OFDeviceContact.h"
#include "OFInvite.h"
#include "OFInviteCompleteController.h"
#include "OFInviteDefinition.h"
#include "OFInviteFriendsController.h"
#include "OFInviteFriendsHeaderController.h"
#include "OFReachability.h"
#include "OFSelectContactsToInviteController.h"
#include "OFSelectFriendsToInviteController.h"
#include "OFSelectInviteTypeCell.h"
#include "OFSelectInviteTypeHeaderController.h"
#include "OFSelectableContactCell.h"
#include "OFUser.h"
#include "SendInviteFixture.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextView.h"

namespace {

using P = SocialTestServer::Params;

std::string countOf(OFSelectInviteTypeController* entry, int type) {
    OFSelectInviteTypeCell* cell = entry->cellForType(type);
    return cell && cell->amountSelectedLabel() ? cell->amountSelectedLabel()->text() : "";
}

// What the invitations posted so far carried: the definition's key and the invitation's own fields.
std::vector<P> invitesSent(const InviteOnDashboard& s) {
    std::vector<P> out;
    for (const auto& r : s.server.requestsTo("/invites.xml")) {
        P own;
        for (const auto& [k, v] : r.parameters)
            if (k == "key" || k.rfind("invite[", 0) == 0) own.emplace_back(k, v);
        out.push_back(own);
    }
    return out;
}

// Two friends and Ada's phone number chosen, on to the compose screen.
OFInviteFriendsController* composeForThree(InviteOnDashboard& s) {
    if (!s.pickFriends({"Kit", "Mira"})) return nullptr;
    if (!s.tapText("Contacts") || !s.addContact("Ada Lovelace", "+44 20 7946 0001") || !s.tapText("Done")) return nullptr;
    if (!s.tapText("Invite")) return nullptr;
    return dynamic_cast<OFInviteFriendsController*>(s.top());
}

}  // namespace

TEST(SendInvite, EntryScreenCountsSelectionsAndRefusesAnEmptyOne) {
    InviteOnDashboard s;
    OFSelectInviteTypeController* entry = s.openFlow();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title(), "Invite");
    EXPECT_EQ(entry->inviteId(), "friends");
    ASSERT_NE(entry->definition(), nullptr);
    EXPECT_EQ(entry->definition()->resourceId(), "def-7");
    ASSERT_NE(entry->header(), nullptr);
    EXPECT_EQ(entry->header()->enticeLabel()->text(), InviteOnDashboard::kIncentive);
    EXPECT_EQ(countOf(entry, 0), "0 Friends Selected");
    EXPECT_EQ(countOf(entry, 1), "0 Friends Selected");

    // Nothing selected: an alert, and no compose screen.
    const size_t depth = s.depth();
    ASSERT_TRUE(s.tapText("Invite"));
    EXPECT_EQ(s.alertTitle(), "No Friends Selected");
    EXPECT_TRUE(s.driver().answerAlert("OK"));
    EXPECT_EQ(s.depth(), depth);

    ASSERT_TRUE(s.pickFriends({"Kit", "Mira"}));
    EXPECT_EQ(s.top(), entry);
    EXPECT_EQ(countOf(entry, 0), "2 Friends Selected");
    ASSERT_TRUE(s.tapText("Contacts"));
    ASSERT_TRUE(s.addContact("Grace", "grace@example.com"));
    ASSERT_TRUE(s.tapText("Done"));
    // The contacts' row counts in the same words.
    EXPECT_EQ(countOf(entry, 1), "1 Friends Selected");
    EXPECT_EQ(countOf(entry, 0), "2 Friends Selected");

    // A second visit starts from the selection: unchecking Kit leaves one.
    ASSERT_TRUE(s.tapText("Rivor Friends"));
    auto* friends = dynamic_cast<OFSelectFriendsToInviteController*>(s.top());
    ASSERT_NE(friends, nullptr);
    s.driver().advance(OFSelectFriendsToInviteController::kRefreshStall + 0.1);
    s.settle();
    ASSERT_TRUE(s.tapText("Kit"));
    ASSERT_TRUE(s.tapText("Done"));
    EXPECT_EQ(countOf(entry, 0), "1 Friends Selected");
}

TEST(SendInvite, ContactsComeFromThePeoplePickerOneEntryAPerson) {
    InviteOnDashboard s;
    OFSelectInviteTypeController* entry = s.openFlow();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(s.tapText("Contacts"));
    auto* contacts = dynamic_cast<OFSelectContactsToInviteController*>(s.top());
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->title(), "Invite Contacts");

    // The people picker: persons by the name shown, then the person's e-mail
    // addresses before the phone numbers; Cancel closes it.
    ASSERT_TRUE(s.tapText("Add Contact"));
    ABPeoplePickerNavigationController* picker = s.peoplePicker();
    ASSERT_NE(picker, nullptr);
    auto* people = dynamic_cast<UITableViewController*>(picker->topViewController());
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(UITestDriver::visibleRows(people->tableView()),
              (std::vector<std::string>{"555 0134", "Ada Lovelace", "Grace"}));
    ASSERT_TRUE(s.tapText("Ada Lovelace"));
    auto* values = dynamic_cast<UITableViewController*>(picker->topViewController());
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(UITestDriver::visibleRows(values->tableView()),
              (std::vector<std::string>{"ada@example.com | e-mail", "+44 20 7946 0001 | phone"}));
    picker->popViewControllerAnimated(false);
    s.settle();
    ASSERT_TRUE(s.tapText("Cancel"));
    EXPECT_EQ(s.peoplePicker(), nullptr);
    EXPECT_EQ(contacts->addedContacts()->count(), 0u);

    // Ada's phone, then her e-mail: one entry, now the e-mail, still selected.
    ASSERT_TRUE(s.addContact("Ada Lovelace", "+44 20 7946 0001"));
    EXPECT_EQ(s.peoplePicker(), nullptr);
    ASSERT_EQ(contacts->addedContacts()->count(), 1u);
    auto* ada = dynamic_cast<OFDeviceContact*>(contacts->addedContacts()->objectAtIndex(0));
    ASSERT_NE(ada, nullptr);
    EXPECT_EQ(ada->number(), "+44 20 7946 0001");
    ASSERT_TRUE(s.addContact("Ada Lovelace", "ada@example.com"));
    ASSERT_EQ(contacts->addedContacts()->count(), 1u);
    EXPECT_EQ(ada->recordId(), 11);
    EXPECT_EQ(ada->name(), "Ada Lovelace");
    EXPECT_EQ(ada->number(), "");
    EXPECT_EQ(ada->email(), "ada@example.com");
    EXPECT_EQ(contacts->selectedContacts()->count(), 1u);

    // Without names: listed under the picked value.
    ASSERT_TRUE(s.addContact("555 0134", "555 0134"));
    ASSERT_EQ(contacts->addedContacts()->count(), 2u);
    auto* nameless = dynamic_cast<OFDeviceContact*>(contacts->addedContacts()->objectAtIndex(1));
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->name(), "555 0134");
    EXPECT_EQ(s.rows(), (std::vector<std::string>{"Ada Lovelace | ada@example.com", "555 0134 | 555 0134"}));
    for (unsigned row = 0; row < 2; ++row) {
        auto* cell = dynamic_cast<OFSelectableContactCell*>(
            contacts->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->checked());
    }

    // Unchecking keeps the contact in the list, out of the selection.
    ASSERT_TRUE(s.tapText("Ada Lovelace"));
    EXPECT_EQ(contacts->selectedContacts()->count(), 1u);
    ASSERT_TRUE(s.tapText("Done"));
    EXPECT_EQ(s.top(), entry);
    EXPECT_EQ(countOf(entry, 1), "1 Friends Selected");
    ASSERT_NE(entry->addedContacts(), nullptr);
    EXPECT_EQ(entry->addedContacts()->count(), 2u);
}

TEST(SendInvite, ComposeListsFriendsThenContactsAndSendsThemInOrder) {
    InviteOnDashboard s;
    s.openDashboard();
    UIViewController* opener = s.top();
    const size_t depth = s.depth();
    OFSelectInviteTypeController* entry = s.openFlow();
    ASSERT_NE(entry, nullptr);
    OFInviteFriendsController* compose = composeForThree(s);
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->title(), "Compose Invite");
    auto* header = compose->header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), "Invite Friends to play " + VuzoVedev::applicationDisplayName());
    EXPECT_EQ(header->inviteText()->text(), InviteOnDashboard::kSuggested);
    // The rows: the friends first, then the contact, each in its own cell.
    std::vector<std::string> shown;
    for (unsigned row = 0; row < 3; ++row) {
        NSIndexPath* path = NSIndexPath::indexPathForRow(row, 0);
        compose->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPositionTop, false);
        s.driver().settle();
        auto* cell = dynamic_cast<OFTableCellHelper*>(compose->tableView()->cellForRowAtIndexPath(path));
        ASSERT_NE(cell, nullptr);
        auto* user = dynamic_cast<OFUser*>(cell->resource());
        auto* contact = dynamic_cast<OFContactCell*>(cell);
        shown.push_back(user ? "user " + user->name()
                             : contact ? "contact " + contact->nameLabel()->text() + " " + contact->numberOrEmail()->text()
                                       : "?");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"user Kit", "user Mira", "contact Ada Lovelace +44 20 7946 0001"}));

    ASSERT_TRUE(s.tapText("Send"));
    EXPECT_EQ(invitesSent(s), (std::vector<P>{{{"key", "def-7"},
                                               {"invite[sender_message]", InviteOnDashboard::kSuggested},
                                               {"invite[receivers][]", "2"},
                                               {"invite[receivers][]", "3"},
                                               {"invite[sms_receivers][]", "+44 20 7946 0001"}}}));
    auto* complete = dynamic_cast<OFInviteCompleteController*>(s.top());
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->title(), "Sending Invite");
    EXPECT_EQ(complete->messageTitleLabel()->text(), "Invitations Sent");
    EXPECT_EQ(complete->messageLabel()->text(), "Your invitations were sent!");
    EXPECT_EQ(complete->continueButton()->titleForState(UIControlStateNormal), "OK");

    // Opened inside the dashboard: "OK" returns to the screen that opened the flow.
    ASSERT_TRUE(s.tapText("OK"));
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    EXPECT_EQ(s.top(), opener);
    EXPECT_EQ(s.depth(), depth);
}

TEST(SendInvite, TheGamesInviteOpensAModalFlowWhoseOkClosesTheDashboard) {
    InviteOnDashboard s;
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
    auto* definition = NSMakeAutoreleased<OFInviteDefinition>([](OFInviteDefinition* d) { return d->init(); });
    definition->setResourceId("def-8");
    definition->setInviteIdentifier("rivals");
    Ref<OFInvite> invite = NSMakeAutoreleased<OFInvite>([&](OFInvite* i) { return i->initWithInviteDefinition(definition); });
    invite->displayAndSendInviteScreen();
    s.driver().advance(0.7);
    ASSERT_TRUE(s.spinUntil([&] { return dynamic_cast<OFSelectInviteTypeController*>(s.top()) != nullptr; }));
    s.settle();
    auto* entry = dynamic_cast<OFSelectInviteTypeController*>(s.top());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->inviteId(), "rivals");
    ASSERT_NE(entry->definition(), nullptr);
    EXPECT_EQ(entry->definition()->resourceId(), "def-8");
    // The modal's own way out.
    ASSERT_NE(entry->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(s.depth(), 1u);

    ASSERT_TRUE(s.pickFriends({"Mira"}));
    ASSERT_TRUE(s.tapText("Invite"));
    ASSERT_TRUE(s.tapText("Send"));
    EXPECT_EQ(invitesSent(s), (std::vector<P>{{{"key", "def-8"},
                                               {"invite[sender_message]", "Think you can beat me?"},
                                               {"invite[receivers][]", "3"}}}));
    auto* complete = dynamic_cast<OFInviteCompleteController*>(s.top());
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->messageTitleLabel()->text(), "Invitation Sent");
    EXPECT_EQ(complete->messageLabel()->text(), "Your invitation was sent!");
    ASSERT_TRUE(s.tapText("OK"));
    s.driver().advance(1.0);
    EXPECT_FALSE(VuzoVedev::dashboardVisible());
}

// A refused send is told once, by the screen's alert: the request layer adds
// no error screen of its own.
TEST(SendInvite, SendFailuresLeaveTheComposeScreenAsItWas) {
    InviteOnDashboard s;
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    ASSERT_NE(s.openFlow(), nullptr);
    OFInviteFriendsController* compose = composeForThree(s);
    ASSERT_NE(compose, nullptr);
    UIBarButtonItem* send = compose->navigationItem()->rightBarButtonItem();
    ASSERT_NE(send, nullptr);

    // Offline: told so, nothing sent.
    OFReachability::instance()->_setReachabilityFromFlags(0);
    ASSERT_TRUE(s.tapText("Send"));
    EXPECT_EQ(s.alertTitle(), "No internet connection");
    EXPECT_TRUE(s.driver().answerAlert("OK"));
    EXPECT_TRUE(s.server.requestsTo("/invites.xml").empty());
    EXPECT_TRUE(send->isEnabled());

    // Refused by the server: told so, "Send" enabled again, the screen stays.
    OFReachability::instance()->_setReachabilityFromFlags(kSCNetworkReachabilityFlagsReachable);
    SocialTestServer::Fault refused;
    refused.status = 500;
    s.server.setFault("/invites.xml", refused);
    ASSERT_TRUE(s.tapText("Send"));
    EXPECT_EQ(s.server.requestsTo("/invites.xml").size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(s.alertTitle(), "An error occurred");
    EXPECT_EQ(s.top(), compose);
    EXPECT_TRUE(s.driver().answerAlert("OK"));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(s.top(), compose);
    EXPECT_EQ(compose->selectedUsers()->count(), 3u);
    EXPECT_EQ(compose->header()->inviteText()->text(), InviteOnDashboard::kSuggested);
}

// Every kind of refusal of a send (a status of the server's or a connection
// that drops) is told by one alert, the screen's; the screen stays.
TEST(SendInvite, EveryRefusalOfASendIsOneAlert) {
    InviteOnDashboard s;
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    ASSERT_NE(s.openFlow(), nullptr);
    OFInviteFriendsController* compose = composeForThree(s);
    ASSERT_NE(compose, nullptr);
    for (const RefusalCase& c : ordinaryRefusals()) {
        SCOPED_TRACE(c.what);
        s.server.setFault("/invites.xml", c.fault);
        ASSERT_TRUE(s.tapText("Send"));
        ASSERT_TRUE(s.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
        s.driver().advance(0.5);  // past the moment a second word would come
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        EXPECT_EQ(s.alertTitle(), "An error occurred");
        EXPECT_EQ(s.top(), compose);
        ASSERT_TRUE(s.driver().answerAlert("OK"));
        s.driver().advance(0.3);
    }
}

TEST(SendInvite, MessageLeftEmptyOrAsSuggestedIsSentAsSuggested) {
    InviteOnDashboard s;
    ASSERT_NE(s.openFlow(), nullptr);
    OFInviteFriendsController* compose = composeForThree(s);
    ASSERT_NE(compose, nullptr);
    OFInviteFriendsHeaderController* header = compose->header();
    ASSERT_NE(header, nullptr);
    UITextView* text = header->inviteText();
    struct Case {
        const char* typed;
        const char* shown;
        bool isDefault;
    };
    const Case cases[] = {
        {"Race me through the cave!", "Race me through the cave!", false},
        {"", InviteOnDashboard::kSuggested, true},
        {InviteOnDashboard::kSuggested, InviteOnDashboard::kSuggested, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Editing starts empty on the suggestion, and with what was typed otherwise.
        const bool wasDefault = header->inviteTextHasDefaultText();
        const std::string before = text->text();
        ASSERT_TRUE(text->becomeFirstResponder());
        s.driver().settle();
        EXPECT_EQ(text->text(), wasDefault ? "" : before);
        text->setText("");
        if (*c.typed) s.driver().typeText(c.typed);
        ASSERT_TRUE(text->resignFirstResponder());
        s.driver().settle();
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_EQ(header->inviteTextHasDefaultText(), c.isDefault);
    }
    ASSERT_TRUE(s.tapText("Send"));
    const auto sent = invitesSent(s);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].size(), 2u);
    EXPECT_EQ(sent[0][1], (std::pair<std::string, std::string>{"invite[sender_message]", InviteOnDashboard::kSuggested}));
}

TEST(SendInvite, SecondVisitToTheFriendsPickerWaitsFiveSeconds) {
    InviteOnDashboard s;
    ASSERT_NE(s.openFlow(), nullptr);
    ASSERT_TRUE(s.tapText("Rivor Friends"));
    EXPECT_EQ(s.server.requestsTo("/invites/new/invitable_friends").size(), 1u);
    ASSERT_TRUE(s.tapText("Done"));

    // Not settled: that would let the clock run through the wait.
    s.driver().tap(s.driver().findByText("Rivor Friends"));
    s.driver().advance(0.6);
    auto* friends = dynamic_cast<OFSelectFriendsToInviteController*>(s.top());
    ASSERT_NE(friends, nullptr);
    // The wait starts once the server has said whether the player follows anyone.
    ASSERT_TRUE(s.spinUntil([&] { return friends->stallTimer() != nullptr; }));
    EXPECT_DOUBLE_EQ(friends->stallTimer()->timeInterval(), OFSelectFriendsToInviteController::kRefreshStall);
    auto* nav = dynamic_cast<OFNavigationController*>(s.nav());
    ASSERT_NE(nav, nullptr);
    // Most of the wait on the manual clock: the loading screen up, nothing asked.
    s.driver().advance(4.0);
    EXPECT_TRUE(friends->stallTimer()->isValid());
    EXPECT_NE(nav->loadingController(), nullptr);
    EXPECT_EQ(s.server.requestsTo("/invites/new/invitable_friends").size(), 1u);
    s.driver().advance(1.5);
    EXPECT_EQ(friends->stallTimer(), nullptr);
    s.settle();
    EXPECT_EQ(s.server.requestsTo("/invites/new/invitable_friends").size(), 2u);
    EXPECT_EQ(nav->loadingController(), nullptr);
}
