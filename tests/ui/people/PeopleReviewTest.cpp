// Review pictures of the people screens on the dashboard the game opens, on
// the phone and on the large screen: another player's profile (counts,
// follow state, actions) and the device-accounts widget with its title and
// the follow mark on a followed player. BIRD_WRITE_REVIEW=1 writes them to
// tests/ui/review/.
#include <gtest/gtest.h>

#include "OFProfileController.h"
#include "OFSelectUserController.h"
#include "OFSelectUserWidget.h"
#include "OFUserCell.h"
#include "OFUserRelationshipIndicator.h"
#include "PeopleFixture.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"

namespace {

// A bare screen around the accounts widget. The widget is made when the view loads, so the pointer
// is null until then and callers have to check it.
class PeopleTestReviewWidgetScreen : public OFViewController {
    NS_CLASS(PeopleTestReviewWidgetScreen, OFViewController)
public:
    Ref<OFSelectUserWidget> widget;
    void viewDidLoad() override {
        OFViewController::viewDidLoad();
        widget = NSMakeAutoreleased<OFSelectUserWidget>([&](OFSelectUserWidget* w) { return w->initWithFrame(view()->bounds()); });
        widget->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // The widget is made in code, so no nib loading calls this for it; it is called by hand
        // before the list is loaded.
        widget->awakeFromNib();
        view()->addSubview(widget);
        widget->reloadUserList();
    }
};

// The suffix goes into the picture's file name, giving people-profile.png for the phone and
// people-profile-large.png for the large screen, so neither overwrites the other.
struct PeopleReviewCase {
    const char* profile;
    const char* suffix;
};

}  // namespace

NS_IMPLEMENT_CLASS(PeopleTestReviewWidgetScreen, OFViewController)

TEST(PeopleReview, AnotherPlayersProfile) {
    for (const PeopleReviewCase c : {PeopleReviewCase{"iphone", ""}, PeopleReviewCase{"ipad", "-large"}}) {
        SCOPED_TRACE(c.profile);
        PeopleOnDashboard s(c.profile);
        ASSERT_TRUE(s.game->ok());
        // The counts are set before the page opens and asks for them. One friend and 14 games
        // check both the singular and the plural wording.
        s.people->setProfileCounts("2", 1, 14);
        s.openDashboard();
        // The server knows this player as plain Kit, so the long name in the labels comes from the
        // user passed in here. Being followed by the local player is what should turn the button
        // to Remove Friend.
        OFUser* kit = peopleUser("2", "Kit Marlowe-Fairweather", true, true);
        OFProfileController::showProfileForUser(kit);
        s.driver().advance(0.6);
        auto* page = dynamic_cast<OFProfileController*>(s.top());
        ASSERT_NE(page, nullptr);
        // The counts come from the server on another thread, so the labels can't be read before
        // they have arrived.
        ASSERT_TRUE(s.spinUntil([&] { return page->friendsInfo() != nullptr; }));
        s.driver().settle();
        EXPECT_EQ(page->friendsSubtextLabel()->text(), "Kit Marlowe-Fairweather has 1 friend");
        EXPECT_EQ(page->gamesSubtextLabel()->text(), "Kit Marlowe-Fairweather has played 14 games");
        EXPECT_EQ(UITestDriver::textOf(page->toggleFriendButton()), "Remove Friend");
        // The actions sit side by side inside the page, above the tab bar.
        UIView* panel = page->actionPanelView();
        ASSERT_TRUE(UITestDriver::isShown(panel));
        UIView* dash = s.game->dashboard()->view();
        UIView* bar = s.game->dashboard()->tabBar();
        // Buttons, page and tab bar sit in different parents, so their frames are all converted to
        // the dashboard's view before being compared.
        const float barTop = bar->convertRectToView(bar->bounds(), dash).origin.y;
        const float pageRight = CGRectGetMaxX(page->view()->convertRectToView(page->view()->bounds(), dash));
        // Holds the right edge of the button before. If one button ends at 100, the next may start
        // at 100 but not at 95. This counts on the subviews being listed from left to right.
        float right = 0;
        for (UIView* button : panel->subviews()) {
            const CGRect f = button->convertRectToView(button->bounds(), dash);
            EXPECT_GE(f.origin.x, right);
            right = CGRectGetMaxX(f);
            EXPECT_LE(CGRectGetMaxY(f), barTop);
        }
        EXPECT_LE(right, pageRight);
        // Only an empty picture fails here; how the page looks is left to whoever views the image.
        const UprightFrame f = s.game->picture(std::string("people-profile") + c.suffix + ".png");
        EXPECT_FALSE(f.rgba.empty());
    }
}

TEST(PeopleReview, DeviceAccountsWidget) {
    for (const PeopleReviewCase c : {PeopleReviewCase{"iphone", ""}, PeopleReviewCase{"ipad", "-large"}}) {
        SCOPED_TRACE(c.profile);
        PeopleOnDashboard s(c.profile);
        ASSERT_TRUE(s.game->ok());
        // Robin follows Kit: Kit's row carries the mark.
        s.people->setDeviceUsers({{"77", "Robin", 4100}, {"2", "Kit", 1200}, {"3", "Mira", 12480}});
        s.openDashboard();
        // The provider is signed in as 77, so this records 77 as following 2. The follow has to be
        // on the server before the screen is pushed, or the list could be fetched without it.
        s.provider->performAction("users/2/following.xml", nullptr, "POST", nullptr, nullptr, 0, nullptr);
        ASSERT_TRUE(s.server.waitForRequests("/users/2/following.xml", 1));
        ASSERT_TRUE(s.spinUntil([&] { return s.server.follows().count({"77", "2"}) == 1; }));
        auto* screen = NSCreate<PeopleTestReviewWidgetScreen>();
        screen->setTitle("Accounts");
        s.nav()->pushViewController(screen, true);
        UITableView* table = nullptr;
        // The table is looked up again on each round, because the widget may not exist yet and its
        // three rows depend on the server's answer.
        ASSERT_TRUE(s.spinUntil([&] {
            table = screen->widget ? screen->widget->widgetController()->tableView() : nullptr;
            return table && UITestDriver::visibleRows(table).size() == 3;
        }));
        s.driver().settle();
        // The loop alone would pass if no user rows were found. Requiring a total of one proves
        // that Kit's row was there and carried the mark.
        int marks = 0;
        for (UITableViewCell* cell : table->visibleCells())
            if (auto* row = dynamic_cast<OFUserCell*>(cell)) {
                const bool shown = UITestDriver::isShown(row->relationshipIndicator());
                EXPECT_EQ(shown, row->nameLabel()->text() == "Kit");
                marks += shown;
            }
        EXPECT_EQ(marks, 1);
        const UprightFrame f = s.game->picture(std::string("people-device-accounts") + c.suffix + ".png");
        EXPECT_FALSE(f.rgba.empty());
    }
}
