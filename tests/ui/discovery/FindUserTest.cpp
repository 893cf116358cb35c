// Finding a player by name against the loopback server: the hint before a
// search, the bar's text sent as the name, the players found listed as
// "User" rows that open their profiles, and the text when nobody is found.
#include <gtest/gtest.h>

#include "FanClubFixture.h"
#include "OFDeadEndErrorController.h"
#include "OFFindUserController.h"
#include "OFFindUserHeaderController.h"
#include "OFProfileController.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UITableView.h"

namespace {

// Cuts a row at its first " |", so just the name is compared. A row without that mark is kept
// whole, because find() then gives npos. The list's "No More To Load" footer is dropped by its
// prefix.
std::vector<std::string> findUserRows(OFFindUserController* list) {
    std::vector<std::string> out;
    for (const std::string& row : UITestDriver::visibleRows(list->tableView()))
        if (row.rfind("No More To Load", 0) != 0) out.push_back(row.substr(0, row.find(" |")));
    return out;
}

std::string findUserEmptyText(OFFindUserController* list) {
    auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(list->emptyTableController());
    return deadEnd ? deadEnd->message() : "<none>";
}

// Settles before returning, so callers can look at the request and the new rows at once.
void search(FanClubOnDashboard& s, OFFindUserController* list, const std::string& name) {
    UISearchBar* bar = list->header()->searchBar();
    bar->setText(name);
    bar->searchButtonTapped();
    s.settle();
}

}  // namespace

TEST(FindUser, SearchListsWhomTheServerFindsAndOpensTheirProfile) {
    FanClubOnDashboard s;
    // Only Kitty is added here; Kit and Mira, found further down, must already be known to the
    // server.
    s.server.addUser({"4", "Kitty", 300});
    s.openDashboard();
    auto* list = s.push<OFFindUserController>("FindUser", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->header(), nullptr);
    ASSERT_NE(list->header()->searchBar(), nullptr);
    EXPECT_EQ(list->header()->searchBar()->delegate(), static_cast<UISearchBarDelegate*>(list));
    // The header ends under the bar.
    const CGRect bar = list->header()->searchBar()->frame();
    EXPECT_FLOAT_EQ(list->header()->view()->frame().size.height, bar.origin.y + bar.size.height);
    // Opening the screen must not search by itself: no request goes out until the bar's button is
    // tapped.
    EXPECT_TRUE(s.server.requestsTo("/users.xml").empty());
    EXPECT_EQ(findUserEmptyText(list), "Search for friends by their Rivor name.");

    search(s, list, "kit");
    const auto asked = s.server.requestsTo("/users.xml");
    // Stops the test here unless there is exactly one request, since asked[0] is read next.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].param("name"), "kit");
    EXPECT_EQ(asked[0].param("page"), "1");
    EXPECT_EQ(list->currentName(), "kit");
    EXPECT_EQ(findUserRows(list), (std::vector<std::string>{"Kit", "Kitty"}));

    search(s, list, "nobody here");
    EXPECT_EQ(s.server.requestsTo("/users.xml").back().param("name"), "nobody here");
    EXPECT_TRUE(findUserRows(list).empty());
    EXPECT_EQ(findUserEmptyText(list), "No user with that name was found.");

    search(s, list, "Mira");
    ASSERT_EQ(findUserRows(list), (std::vector<std::string>{"Mira"}));
    // Taken before the tap, so that depth + 1 proves one screen was pushed.
    const size_t depth = s.depth();
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(0, 0));
    s.driver().advance(0.6);
    s.settle();
    ASSERT_EQ(s.depth(), depth + 1);
    auto* profile = dynamic_cast<OFProfileController*>(s.top());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->title(), "Mira's Profile");
}
