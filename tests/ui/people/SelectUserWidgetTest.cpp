// The device-accounts widget on a screen of the open dashboard, against the
// loopback server: the title and its header unless hidden, a tap that
// reaches the delegate, the removal (asked with the name twice, sent at
// once, the row gone before any answer) unless edits are disallowed; and
// the follow mark of a row.
#include <gtest/gtest.h>

#include "UIKit/UIImage.h"
#include "OFSelectUserController.h"
#include "OFSelectUserWidget.h"
#include "OFSelectUserWidgetDelegate.h"
#include "OFUserCell.h"
#include "OFUserRelationshipIndicator.h"
#include "PeopleFixture.h"
#include "../support/ReviewPictures.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

namespace {

// A screen that holds the widget over its whole view, as a layout places it.
class PeopleTestWidgetScreen : public OFViewController, public OFSelectUserWidgetDelegate {
    // Registers the class with OFViewController as its parent; the matching NS_IMPLEMENT_CLASS
    // stands outside the unnamed namespace further down.
    NS_CLASS(PeopleTestWidgetScreen, OFViewController)
public:
    // viewDidLoad reads both flags once, so a test has to set them before the screen is pushed; a
    // later change does not reach the widget.
    bool hideHeader = false, disallowEdit = false;
    Ref<OFSelectUserWidget> widget;
    // Names in the order the delegate was called, so a player reported twice would appear twice.
    std::vector<std::string> picked;
    void viewDidLoad() override {
        OFViewController::viewDidLoad();
        // Built in code, so awakeFromNib is called by hand below. The flags and the delegate are
        // in place before it, and the list is asked for last, when the widget already sits in the
        // view.
        widget = NSMakeAutoreleased<OFSelectUserWidget>(
            [&](OFSelectUserWidget* w) { return w->initWithFrame(view()->bounds()); });
        widget->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        widget->setHideHeader(hideHeader);
        widget->setDisallowEdit(disallowEdit);
        widget->setDelegate(this);
        widget->awakeFromNib();
        view()->addSubview(widget);
        widget->reloadUserList();
    }
    void selectUserWidgetDidSelectUser(OFSelectUserWidget*, OFUser* user) override { picked.push_back(user->name()); }
    UITableView* table() const { return widget->widgetController()->tableView(); }
};

}  // namespace

NS_IMPLEMENT_CLASS(PeopleTestWidgetScreen, OFViewController)

namespace {

// The players' names, the first text of each row (the row also tells the
// game played and the points).
std::vector<std::string> rowNames(UITableView* table) {
    std::vector<std::string> names;
    // The name ends at the first " | ": a row reading "Kit | a | b" gives "Kit". A row without the
    // separator is kept whole, because find then returns npos.
    for (const std::string& row : UITestDriver::visibleRows(table)) names.push_back(row.substr(0, row.find(" | ")));
    return names;
}

// Opens a dashboard whose server knows three device users, pushes the widget's screen and waits
// for the three rows. The flags are set between creating the screen and pushing it, which is the
// last moment they count.
struct WidgetStage {
    explicit WidgetStage(bool hideHeader, bool disallowEdit, const std::string& profile = "iphone") : s(profile) {
        s.people->setDeviceUsers({{"77", "Robin", 4100}, {"2", "Kit", 1200}, {"3", "Mira", 12480}});
        s.openDashboard();
        screen = NSCreate<PeopleTestWidgetScreen>();
        screen->hideHeader = hideHeader;
        screen->disallowEdit = disallowEdit;
        screen->setTitle("Accounts");
        s.nav()->pushViewController(screen, false);
        s.driver().advance(0.1);
        // Kept as a result instead of asserted, since ASSERT macros return from the function and
        // cannot be used in a constructor. Each test that uses the stage asserts loaded first.
        loaded = s.spinUntil([&] { return UITestDriver::visibleRows(screen->table()).size() == 3; });
        s.driver().advance(0.1);
    }
    // Looks only among the cells now on screen and matches the whole name; a player without a
    // visible row gives nullptr.
    OFUserCell* row(const std::string& name) const {
        for (UITableViewCell* cell : screen->table()->visibleCells())
            if (auto* user = dynamic_cast<OFUserCell*>(cell); user && user->nameLabel()->text() == name) return user;
        return nullptr;
    }
    // Declared before the screen, so it is built first and destroyed last: the reference to the
    // screen is dropped while the dashboard still exists.
    PeopleOnDashboard s;
    Ref<PeopleTestWidgetScreen> screen;
    bool loaded = false;
};

}  // namespace

TEST(SelectUserWidget, TheTitleAndEditingFollowTheWidgetsFlags) {
    struct Case {
        bool hideHeader, disallowEdit;
    };
    // Each flag is tried alone and both are tried off; the two together are not covered here.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.hideHeader ? "hidden header" : "header") + (c.disallowEdit ? ", no edit" : ""));
        WidgetStage w(c.hideHeader, c.disallowEdit);
        ASSERT_TRUE(w.loaded);
        EXPECT_EQ(w.s.requests("GET", "/users/for_device.xml"), 1u);
        EXPECT_EQ(rowNames(w.screen->table()), (std::vector<std::string>{"Robin", "Kit", "Mira"}));
        OFSelectUserController* list = w.screen->widget->widgetController();
        // Asks the controller for the header directly, as the table would, so a missing header
        // shows as nullptr and not merely as text that was not found.
        UIView* header = list->tableViewViewForHeaderInSection(w.screen->table(), 0);
        if (c.hideHeader) {
            EXPECT_EQ(header, nullptr);
            EXPECT_EQ(w.s.driver().findByText("Device Users"), nullptr);
        } else {
            ASSERT_NE(header, nullptr);
            EXPECT_TRUE(UITestDriver::isShown(header));
            EXPECT_NE(w.s.driver().findByText("Device Users"), nullptr);
        }
        // A swipe across a row offers the delete button only when edits are allowed.
        OFUserCell* kit = w.row("Kit");
        ASSERT_NE(kit, nullptr);
        const CGPoint centre = UITestDriver::centerOf(kit);
        // Runs leftwards for 240 points, from 120 right of the centre to 120 left of it, at one
        // height so that it does not scroll the list.
        w.s.driver().drag(CGPointMake(centre.x + 120, centre.y), CGPointMake(centre.x - 120, centre.y), 0.2, 8);
        w.s.driver().advance(0.4);
        EXPECT_EQ(w.s.driver().findByText("Delete") != nullptr, !c.disallowEdit);
        // A tap picks the player for the delegate.
        if (c.disallowEdit) {
            // Tapped only in the round without editing, where the swipe has left no delete button
            // open on a row.
            w.s.driver().tap(w.row("Mira")->nameLabel());
            w.s.driver().advance(0.3);
            EXPECT_EQ(w.screen->picked, std::vector<std::string>{"Mira"});
        }
    }
}

// Goes through the removal twice on the same row: first cancelled, which must leave everything as
// it was, then confirmed while the server's answer is held back.
TEST(SelectUserWidget, RemovingAUserAsksWithTheNameTwiceAndSendsAtOnce) {
    WidgetStage w(false, false);
    ASSERT_TRUE(w.loaded);
    OFUserCell* kit = w.row("Kit");
    ASSERT_NE(kit, nullptr);
    const CGPoint centre = UITestDriver::centerOf(kit);
    w.s.driver().drag(CGPointMake(centre.x + 120, centre.y), CGPointMake(centre.x - 120, centre.y), 0.2, 8);
    w.s.driver().advance(0.4);
    ASSERT_TRUE(kit->showingDeleteConfirmation());
    // The row's delete button commits as its own action does.
    kit->deleteConfirmationButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    w.s.driver().advance(0.1);
    auto* sheet = w.s.driver().findByClass<UIActionSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(),
              "You are about to remove Kit from this device. If Kit is not secured then the account will be lost!");
    // Cancel keeps the row and sends nothing.
    ASSERT_TRUE(w.s.driver().answerActionSheet("Cancel"));
    w.s.driver().advance(0.4);
    EXPECT_EQ(UITestDriver::visibleRows(w.screen->table()).size(), 3u);
    EXPECT_EQ(w.s.requests("GET", "/users/remove_from_device.xml"), 0u);

    // Hold the server's answer: the row goes at once, not after it.
    const char* remove = "/users/remove_from_device.xml";
    // With the answer held, a row that disappears can only have gone on the confirmation itself.
    SocialTestServer::Fault held;
    held.hold = true;
    w.s.server.setFault(remove, held);
    // The centre measured before the first swipe still holds, because Cancel left the row in its
    // place.
    w.s.driver().drag(CGPointMake(centre.x + 120, centre.y), CGPointMake(centre.x - 120, centre.y), 0.2, 8);
    w.s.driver().advance(0.4);
    ASSERT_TRUE(kit->showingDeleteConfirmation());
    kit->deleteConfirmationButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    w.s.driver().advance(0.1);
    ASSERT_TRUE(w.s.driver().answerActionSheet("Remove"));
    w.s.driver().advance(0.4);
    // Has to come before releaseHeld; after it the row could also have gone because of the answer.
    EXPECT_EQ(rowNames(w.screen->table()), (std::vector<std::string>{"Robin", "Mira"}));
    ASSERT_TRUE(w.s.spinUntil([&] { return w.s.server.heldCount(remove) == 1; }));
    w.s.server.releaseHeld(remove);
    ASSERT_TRUE(w.s.server.waitForRequests(remove, 1));
    const auto sent = w.s.server.requestsTo("/users/remove_from_device.xml");
    // One request in the whole test: the cancelled round added none and the confirmed round did
    // not send twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].param("user_id"), "2");
    EXPECT_EQ(sent[0].param("udid"), UIDevice::currentDevice()->uniqueIdentifier());
}

TEST(SelectUserWidget, GivenUsersReplaceTheListWithoutTheServer) {
    WidgetStage w(true, false);
    ASSERT_TRUE(w.loaded);
    NSMutableArray* users = NSMutableArray::array();
    // Markup and a format specifier in one name: the row must show both as plain characters.
    users->addObject(peopleUser("9", "<i>Zed</i> %@"));
    w.screen->widget->setUserResources(users);
    w.s.driver().advance(0.1);
    EXPECT_EQ(rowNames(w.screen->table()), std::vector<std::string>{"<i>Zed</i> %@"});
    // Still the one request from opening the stage; handing over the users did not ask the server
    // again.
    EXPECT_EQ(w.s.requests("GET", "/users/for_device.xml"), 1u);
}

TEST(SelectUserWidget, TheFollowMarkShowsOnlyForAFollowedPlayer) {
    review::ArtBundle art;
    auto* mark = NSMakeAutoreleased<OFUserRelationshipIndicator>(
        [](OFUserRelationshipIndicator* v) { return v->initWithFrame(CGRectMake(0, 0, 20, 20)); });
    // Kit is followed by the local player. Mira only follows the local player, which earns no
    // mark, and a null user clears it.
    struct Case {
        OFUser* user;
        bool shown;
    };
    // From shown to hidden and back: each call sets both the image and the visibility.
    for (const Case& c : {Case{peopleUser("2", "Kit", true), true}, Case{peopleUser("3", "Mira", false, true), false},
                          Case{peopleUser("2", "Kit", true), true}, Case{nullptr, false}}) {
        mark->setUser(c.user);
        EXPECT_EQ(!mark->isHidden(), c.shown);
        EXPECT_EQ(mark->image() != nullptr, c.shown);
    }
    // The last case left the mark without an image, so a followed player is set again before its
    // size is read.
    mark->setUser(peopleUser("2", "Kit", true));
    ASSERT_NE(mark->image(), nullptr);
    EXPECT_EQ(mark->image()->size().width, 20);
    EXPECT_EQ(mark->image()->size().height, 20);
}
