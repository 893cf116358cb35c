// The headless driver over a real screen: a form from a layout file inside a
// dashboard container turned to landscape, tapped, typed into and answered,
// on manual clocks, without a window and without sleeping. With
// BIRD_WRITE_REVIEW set the screenshot is written to
// tests/platform/review/driver-form.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "TestPaths.h"
#include "UITestDriver.h"
#include "UIKit/NSBundle+UINibLoading.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "Foundation/NSIndexPath.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITableViewController.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIWindow.h"

namespace {
// A form's owner: shows an alert with what was typed when Send is tapped.
class DriverFormOwner : public NSObject, public UITextFieldDelegate, public UIAlertViewDelegate {
    NS_CLASS(DriverFormOwner, NSObject)
public:
    UILabel* nameLabel = nullptr;
    UITextField* entry = nullptr;
    std::vector<std::string> events;
    void sendClicked(NSObject*) {
        events.push_back("send:" + entry->text());
        UIAlertView::alertWithTitle("Sent", "Hello, " + entry->text(), this, "OK", {"Again"})->show();
    }
    void alertViewClickedButtonAtIndex(UIAlertView*, int index) override {
        events.push_back("alert:" + std::to_string(index));
    }
    bool textFieldShouldReturn(UITextField* field) override {
        events.push_back("return");
        field->resignFirstResponder();
        return true;
    }
    void keyboard(NSNotification* n) { events.push_back(n->name()); }
};
NS_IMPLEMENT_CLASS(DriverFormOwner, NSObject,
    cls.field("nameLabel", &DriverFormOwner::nameLabel);
    cls.field("entry", &DriverFormOwner::entry);
    cls.method("sendClicked:", &DriverFormOwner::sendClicked);
    cls.method("keyboard:", &DriverFormOwner::keyboard);
)
}  // namespace

TEST(UITestDriver, TapsTypesAndAnswersInsideTheTurnedDashboard) {
    UITestDriver driver;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->setBackgroundColor(UIColor::colorWithRed(0.16f, 0.22f, 0.30f, 1));
    window->makeKeyAndVisible();
    // The dashboard: landscape 480 x 320, turned a quarter about the screen's centre.
    auto* dashboard = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    dashboard->setCenter(CGPointMake(160, 240));
    dashboard->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    dashboard->setBackgroundColor(UIColor::colorWithRed(0.92f, 0.93f, 0.95f, 1));
    window->addSubview(dashboard);

    auto* owner = NSMakeAutoreleased<DriverFormOwner>([](DriverFormOwner* o) { return o->init(); });
    for (const char* name : {UIKeyboardDidShowNotification, UIKeyboardDidHideNotification})
        NSNotificationCenter::defaultCenter()->addObserver(owner, sel("keyboard:"), name, nullptr);
    NSArray* top = NSBundleLoadNibNamed(
        NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle"), "NibSampleOf",
        owner, nullptr);
    ASSERT_NE(top, nullptr);
    auto* panel = NSCast<UIView>(top->objectAtIndex(0));
    auto* footnote = NSCast<UILabel>(top->objectAtIndex(1));
    footnote->setFrame(CGRectMake(0, 110, 480, 20));
    dashboard->addSubview(panel);
    dashboard->addSubview(footnote);
    driver.settle();

    // Found by text, class and place; the label sits where the layout put it, as the player sees it.
    ASSERT_EQ(driver.findByText("Player"), owner->nameLabel);
    EXPECT_EQ(driver.findByClass<UITextField>(), owner->entry);
    const CGPoint label = UITestDriver::centerOf(owner->nameLabel);
    EXPECT_NEAR(label.x, 210, 0.01);
    EXPECT_NEAR(label.y, 17, 0.01);

    driver.tap(owner->entry);
    EXPECT_TRUE(owner->entry->isFirstResponder());
    EXPECT_TRUE(driver.settle());
    EXPECT_EQ(owner->events, std::vector<std::string>{UIKeyboardDidShowNotification});
    driver.typeText("Robin");
    driver.pressBackspace();
    driver.typeText("n!");
    EXPECT_EQ(owner->entry->text(), "Robin!");
    // The panel's own keys, upright along the landscape bottom (162 points, four
    // rows): W in the top row, then the delete key at the right of the third.
    driver.tapAt(CGPointMake(480 / 10 * 1.5f, 320 - 162 + 20));
    EXPECT_EQ(owner->entry->text(), "Robin!w");
    driver.tapAt(CGPointMake(480 - 30, 320 - 162 + 100));
    EXPECT_EQ(owner->entry->text(), "Robin!");

    auto* send = NSCast<UIButton>(driver.findByText("Send"));
    ASSERT_NE(send, nullptr);
    driver.tap(send);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    driver.settle();

    // What the player sees: upright, the panel at the top left, the field's
    // text, the keyboard along the bottom, the alert over everything.
    const std::string review = std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/driver-form.png";
    ASSERT_TRUE(driver.screenshot(std::getenv("BIRD_WRITE_REVIEW") ? review : std::string()));
    auto near = [](UITestDriver::Pixel p, int r, int g, int b) {
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    };
    const auto panelPixel = driver.screenshotPixel(20, 90), keyPixel = driver.screenshotPixel(4, 316);
    EXPECT_TRUE(near(panelPixel, 0x20 * 6 / 10, 0x30 * 6 / 10, 0x40 * 6 / 10) || near(panelPixel, 0x20, 0x30, 0x40))
        << panelPixel.r << "," << panelPixel.g << "," << panelPixel.b;
    EXPECT_GT(keyPixel.r, 100) << "keyboard grey at the bottom edge";

    ASSERT_TRUE(driver.answerAlert("Again"));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    driver.pressReturn();
    EXPECT_TRUE(driver.settle());
    EXPECT_EQ(owner->events, (std::vector<std::string>{UIKeyboardDidShowNotification, "send:Robin!", "alert:1", "return",
                                                       UIKeyboardDidHideNotification}));

    // The dump names each view with its place in the window and as the player sees it.
    const std::string dump = driver.dump(panel);
    EXPECT_NE(dump.find("UILabel frame={{60,6},{300,22}}"), std::string::npos) << dump;
    EXPECT_NE(dump.find("dashboard={{60,6},{300,22}} alpha=1 text=\"Player\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("  UITextField frame={{60,34},{200,31}}"), std::string::npos) << dump;
    NSNotificationCenter::defaultCenter()->removeObserver(owner);
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

// Drags and flicks go through the same touch input in landscape points: a
// drag up the turned dashboard scrolls its scroll view down by as much, and
// a flick carries on after the finger lifts.
TEST(UITestDriver, DragsAndFlicksScrollTheTurnedView) {
    UITestDriver driver;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    auto* dashboard = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    dashboard->setCenter(CGPointMake(160, 240));
    dashboard->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    window->addSubview(dashboard);
    auto* scroll = NSMakeAutoreleased<UIScrollView>([](UIScrollView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    scroll->setContentSize(CGSizeMake(480, 3000));
    dashboard->addSubview(scroll);

    driver.drag(CGPointMake(240, 250), CGPointMake(240, 150), 0.5, 10);
    // The content followed the finger; lifted while moving, it glides on.
    EXPECT_NEAR(scroll->contentOffset().y, 100, 15);
    EXPECT_TRUE(driver.settle());
    const float afterDrag = scroll->contentOffset().y;
    driver.flick(CGPointMake(240, 250), CGPointMake(240, 150));
    const float atLift = scroll->contentOffset().y;
    EXPECT_TRUE(driver.settle());
    EXPECT_GT(scroll->contentOffset().y, atLift + 20) << "a flick glides on";
    EXPECT_GT(atLift, afterDrag);
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

// Settling waits for every scroll view to rest: a glide, the spring back
// from past the end, and an animated scroll all end before settle returns.
TEST(UITestDriver, SettleWaitsUntilEveryScrollViewRests) {
    UITestDriver driver;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    auto* scroll = NSMakeAutoreleased<UIScrollView>([](UIScrollView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    scroll->setContentSize(CGSizeMake(320, 3000));
    window->addSubview(scroll);
    const float end = 3000 - 480;
    auto expectRest = [&](float y) {
        EXPECT_FALSE(scroll->isMoving());
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, y);
        driver.advance(2);
        EXPECT_FLOAT_EQ(scroll->contentOffset().y, y) << "moved after settling";
    };
    {
        SCOPED_TRACE("flicked past the end, springing back");
        scroll->setContentOffset(CGPointMake(0, end - 40));
        // The landscape driver's leftward flick moves the portrait content up.
        driver.flick(CGPointMake(300, 160), CGPointMake(100, 160));
        EXPECT_TRUE(driver.settle());
        expectRest(end);
    }
    {
        SCOPED_TRACE("an animated scroll");
        scroll->setContentOffset(CGPointMake(0, 500), true);
        EXPECT_TRUE(driver.settle());
        expectRest(500);
    }
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

namespace {
class SheetAnswers : public NSObject, public UIActionSheetDelegate {
    NS_CLASS(SheetAnswers, NSObject)
public:
    std::vector<int> clicked;
    void actionSheetClickedButtonAtIndex(UIActionSheet*, int index) override { clicked.push_back(index); }
};
NS_IMPLEMENT_CLASS(SheetAnswers, NSObject)
}  // namespace

// An action sheet is answered by a button's title, through a real tap on it.
TEST(UITestDriver, AnswersActionSheetsByTitle) {
    UITestDriver driver;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    Ref<SheetAnswers> answers = Ref<SheetAnswers>::adopt(NSMake<SheetAnswers>([](SheetAnswers* a) { return a->init(); }));
    EXPECT_FALSE(driver.answerActionSheet("Cancel")) << "no sheet shows";
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("Report?", answers.get(), "Cancel", "Yes, Report", {"A"});
    sheet->showInView(window);
    EXPECT_FALSE(driver.answerActionSheet("Nope"));
    ASSERT_TRUE(driver.answerActionSheet("A"));
    EXPECT_EQ(answers->clicked, std::vector<int>{1});
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

namespace {
// A list of numbered rows.
class NumberList : public UITableViewController {
    NS_CLASS(NumberList, UITableViewController)
public:
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return 40; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override {
        UITableViewCell* cell = table->dequeueReusableCellWithIdentifier("Number");
        if (!cell)
            cell = NSMakeAutoreleased<UITableViewCell>(
                [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleValue1, "Number"); });
        cell->textLabel()->setText("Row " + std::to_string(path->row()));
        cell->detailTextLabel()->setText(std::to_string(path->row() * path->row()));
        return cell;
    }
};
NS_IMPLEMENT_CLASS(NumberList, UITableViewController)
}  // namespace

// The navigation stack's titles and a table's visible rows with their texts,
// as the screens' tests read them, after a scroll by the wheel.
TEST(UITestDriver, ReadsNavigationStacksAndVisibleRows) {
    UITestDriver driver("iphone", 1);
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    auto* root = NSMakeAutoreleased<UIViewController>([](UIViewController* c) { return c->init(); });
    root->setTitle("Home");
    auto* list = NSMakeAutoreleased<NumberList>([](NumberList* c) { return c->initWithStyle(UITableViewStylePlain); });
    list->setTitle("Numbers");
    auto* nav = NSMakeAutoreleased<UINavigationController>(
        [&](UINavigationController* n) { return n->initWithRootViewController(root); });
    window->addSubview(nav->view());
    nav->pushViewController(list, true);
    EXPECT_TRUE(driver.settle());
    EXPECT_EQ(driver.navigationStacks(), (std::vector<std::vector<std::string>>{{"Home", "Numbers"}}));

    UITableView* table = list->tableView();
    ASSERT_EQ(driver.findByClass<UITableView>(), table);
    auto rows = UITestDriver::visibleRows(table);
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Row 0 | 0");
    EXPECT_EQ(rows[3], "Row 3 | 9");

    // A portrait screen in the landscape window: the table's down is the
    // window's right, so the wheel turned that way scrolls it down.
    const CGPoint mid = UITestDriver::centerOf(table);
    driver.wheel(mid, 3, 0);
    EXPECT_TRUE(driver.settle());
    EXPECT_GT(table->contentOffset().y, 0);
    rows = UITestDriver::visibleRows(table);
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0], "Row 0 | 0");
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}
