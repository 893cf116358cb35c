// The list base through small screens whose index action is answered by
// hand: the load cycle, the empty-data footer, incremental refresh,
// deletion, editing, the index column, row order, measuring cells, taps and
// expansion, and replies that come after the screen has gone.
#include <gtest/gtest.h>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "ListTestScreens.h"
#include "OFDeadEndErrorController.h"
#include "OFLoadingController.h"
#include "OFResource.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UITableView.h"

using namespace listtest;

namespace {

// The screen comes back autoreleased, so a test that needs it beyond its pool holds it in a Ref.
ListTestScreen* newScreen() { return NSCreate<ListTestScreen>(); }

// Gives the message in the table's footer, or a marker when there is no footer or it belongs to
// another kind of controller. A mismatch then shows up as text in the failure and no null pointer
// is followed.
std::string footerMessage(UITableView* table) {
    UIView* footer = table->tableFooterView();
    if (!footer) return "<none>";
    auto* controller = dynamic_cast<OFDeadEndErrorController*>(footer->viewController());
    return controller && controller->messageView() ? controller->messageView()->text() : "<not a message screen>";
}

NSIndexPath* tablePath(long row, long section = 0) { return NSIndexPath::indexPathForRow(row, section); }

}  // namespace

TEST(TableController, FirstAppearanceLoadsOnceAndTheEmptyFooterComesAndGoes) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    // The stage shows the screen, and that first appearance sends the index request.
    Stage stage(screen);
    ASSERT_EQ(screen->requests.size(), 1u);
    EXPECT_EQ(screen->requests[0].kind, "index");
    ASSERT_NE(stage.nav->loadingController(), nullptr) << "the overlay shows while the list loads";
    EXPECT_EQ(stage.nav->loadingController()->view()->superview(), stage.nav->view());

    // An answer without resources ends the loading overlay just as a full one does, and puts the
    // message in the footer.
    stage.answer(screen->requests[0], series({}));
    EXPECT_EQ(stage.nav->loadingController(), nullptr);
    EXPECT_EQ(footerMessage(screen->tableView()), "Nothing here yet");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);

    screen->reloadDataFromServer();
    ASSERT_EQ(screen->requests.size(), 2u);
    // Rows arrive after an empty answer, so the footer message has to be taken away again.
    stage.answer(screen->requests[1], series({"1", "2", "3"}));
    EXPECT_EQ(footerMessage(screen->tableView()), "<none>");
    EXPECT_EQ(rowTexts(screen->tableView()), (std::vector<std::string>{"row 1", "row 2", "row 3"}));

    // Shown again: the loaded list asks nothing, unless it always refreshes.
    screen->viewWillAppear(false);
    // This pair of calls stands for coming back to the screen. The count stays at the two requests
    // made so far.
    screen->viewDidAppear(false);
    EXPECT_EQ(screen->requests.size(), 2u);
    screen->alwaysRefresh = true;
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    EXPECT_EQ(screen->requests.size(), 3u);
}

TEST(TableController, WithoutAutomaticLoadingTheHeaderAndTheNotLoadedMessageShow) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    // Both settings have to be made before the stage shows the screen, since the header and the
    // first load are settled then.
    screen->autoLoad = false;
    screen->headerController = "ListTestHeader";
    Stage stage(screen);
    EXPECT_TRUE(screen->requests.empty());
    EXPECT_EQ(stage.nav->loadingController(), nullptr);
    ASSERT_NE(screen->tableHeaderController(), nullptr);
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->tableHeaderController()->view());
    // The text is the one from getDataNotLoadedYetMessage: a list that never asked is told apart
    // from one that got an empty answer.
    EXPECT_EQ(footerMessage(screen->tableView()), "Search to see players");
}

TEST(TableController, ANotificationAddsOnlyTheValidResourcesIncrementally) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    screen->notification = "ListTestPolled";
    // Switches the load-more cell off, so the rows read below are resources alone.
    screen->paginate = false;
    Stage stage(screen);
    stage.answer(screen->requests[0], series({"5", "4"}));
    NSMutableArray* polled = NSMutableArray::array();
    // isNotificationResourceValid turns down the id "bad", so 7 and 6 remain. They go above 5 and
    // 4 and keep the order in which they were sent.
    for (const char* id : {"7", "bad", "6"}) polled->addObject(resource(id));
    NSDictionary* info = NSDictionary::dictionaryWithObject(polled, "OFPollerNotificationKeyResources");
    NSNotificationCenter::defaultCenter()->postNotificationName("ListTestPolled", nullptr, info);
    stage.driver.runReady();
    EXPECT_EQ(rowTexts(screen->tableView()), (std::vector<std::string>{"row 7", "row 6", "row 5", "row 4"}));
    EXPECT_EQ(screen->requests.size(), 1u) << "an incremental refresh asks the server nothing";

    // Off screen the list no longer listens.
    screen->viewWillDisappear(false);
    NSNotificationCenter::defaultCenter()->postNotificationName("ListTestPolled", nullptr, info);
    stage.driver.runReady();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 4);
}

TEST(TableController, DeletionWithTheSheetCancelledConfirmedAndAfterAReload) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    screen->editing = true;
    screen->confirmDelete = true;
    Stage stage(screen);
    stage.answer(screen->requests[0], series({"1", "2", "3"}));
    UITableView* table = screen->tableView();

    // With confirmDelete set, this opens a sheet and deletes nothing until the sheet is answered.
    screen->tableViewCommitEditingStyle(table, UITableViewCellEditingStyleDelete, tablePath(1));
    ASSERT_TRUE(stage.driver.answerActionSheet("Cancel"));
    stage.driver.settle(1);
    EXPECT_TRUE(screen->deleted.empty());
    // Cancelling keeps the path that was up for deletion; only the rows and the list of deleted
    // resources show that nothing happened. A confirmed deletion clears it.
    ASSERT_NE(screen->deletingIndexPath(), nullptr);
    EXPECT_EQ(screen->deletingIndexPath()->row(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);

    screen->tableViewCommitEditingStyle(table, UITableViewCellEditingStyleDelete, tablePath(1));
    ASSERT_TRUE(stage.driver.answerActionSheet("Confirm"));
    stage.driver.settle(1);
    ASSERT_EQ(screen->deleted.size(), 1u);
    // Row 1 held the id "2", as the ids start at 1 and there is no leading row.
    EXPECT_EQ(static_cast<OFResource*>(screen->deleted[0].get())->resourceId(), "2");
    EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"row 1", "row 3"}));
    EXPECT_EQ(screen->deletingIndexPath(), nullptr);

    // The list reloads under the sheet: the kept path now names another
    // resource, which must survive the confirmation.
    screen->tableViewCommitEditingStyle(table, UITableViewCellEditingStyleDelete, tablePath(0));
    // The sheet from the call above is still open while the new answer replaces the rows.
    screen->reloadDataFromServer();
    stage.answer(screen->requests.back(), series({"9", "1", "3"}));
    ASSERT_TRUE(stage.driver.answerActionSheet("Confirm"));
    stage.driver.settle(1);
    // Still the one deletion from before. Row 0 held 1 when the sheet opened and holds 9 now, so
    // confirming removes neither.
    EXPECT_EQ(screen->deleted.size(), 1u);
    EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"row 9", "row 1", "row 3"}));
}

TEST(TableController, EditingAndTheIndexColumn) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    screen->editing = true;
    screen->leading = "ListTestLead";
    screen->alphabetical = true;
    Stage stage(screen);
    UITableView* table = screen->tableView();
    // Asked before the first answer has come, while the list still has no sections to jump to.
    EXPECT_TRUE(screen->sectionIndexTitlesForTableView(table).empty()) << "no index over an empty list";
    stage.answer(screen->requests[0], series({"1", "2"}));
    // The leading cell takes row 0 and stands for no resource, so the resources start at row 1 and
    // only they can be edited.
    EXPECT_FALSE(screen->tableViewCanEditRowAtIndexPath(table, tablePath(0))) << "leading row";
    EXPECT_TRUE(screen->tableViewCanEditRowAtIndexPath(table, tablePath(1)));
    // The setting is read on each call, so it can be flipped on a loaded list. It is set back
    // before the index is asked for.
    screen->streaming = true;
    EXPECT_FALSE(screen->tableViewCanEditRowAtIndexPath(table, tablePath(1))) << "streaming list";
    screen->streaming = false;

    std::vector<std::string> titles = screen->sectionIndexTitlesForTableView(table);
    // The letters A to Z at 0 to 25 and "#" at 26. The index holds the full alphabet however few
    // resources the list has.
    ASSERT_EQ(titles.size(), 27u);
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles[25], "Z");
    EXPECT_EQ(titles.back(), "#");
}

TEST(TableController, NewestAtTheBottomReversesTheRows) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    screen->newAtBottom = true;
    // No load-more cell, so that the three resources are all there is to read.
    screen->paginate = false;
    Stage stage(screen);
    // The answer's order is turned round for display: its first resource, 1, ends up in the last
    // row.
    stage.answer(screen->requests[0], series({"1", "2", "3"}));
    EXPECT_EQ(rowTexts(screen->tableView()), (std::vector<std::string>{"row 3", "row 2", "row 1"}));
}

TEST(TableController, OneMeasuringCellPerNameAndConstantCellsMeasuredOnce) {
    NSAutoreleasePool pool;
    // The same three rows are measured twice, first with a cell whose height depends on its
    // resource and then with one that declares its height constant.
    for (bool constant : {false, true}) {
        ListTestScreen* screen = newScreen();
        screen->cellName = constant ? "ListTestConstant" : "ListTestRow";
        Stage stage(screen);
        stage.answer(screen->requests[0], series({"1", "2", "3"}));
        UITableView* table = screen->tableView();
        // Heights come from a spare cell kept for each cell name. The three rows share a name, so
        // one is enough.
        EXPECT_EQ(screen->helperCellCount(), 1u);
        // The counter is static and shared by both cell classes, and loading the list has already
        // raised it. Reset here, it counts the two height calls below and nothing else.
        OFListTestRowCell::configured = 0;
        float h0 = screen->tableViewHeightForRowAtIndexPath(table, tablePath(0));
        float h1 = screen->tableViewHeightForRowAtIndexPath(table, tablePath(1));
        EXPECT_EQ(screen->helperCellCount(), 1u);
        if (constant) {
            EXPECT_EQ(OFListTestRowCell::configured, 0) << "a constant cell is configured only when made";
            EXPECT_EQ(h0, h1);
        } else {
            // A varying cell has to be given each row's resource before it can be measured: two
            // calls, two configurations.
            EXPECT_EQ(OFListTestRowCell::configured, 2);
            // The height is 40 plus 10 times the last digit modulo 3: id 1 gives 40 + 10 = 50, id
            // 2 gives 40 + 20 = 60.
            EXPECT_EQ(h0, 50);
            EXPECT_EQ(h1, 60);
            // The table's own layout must agree with the height reported for the row.
            EXPECT_EQ(table->rectForRowAtIndexPath(tablePath(1)).size.height, 60);
        }
    }
}

TEST(TableController, ExpandingARowInsertsOneRowAndItsButtonReportsTheRow) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    screen->leading = "ListTestLead";
    Stage stage(screen);
    stage.answer(screen->requests[0], series({"1", "2"}));
    UITableView* table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Row 0 is the leading cell, so row 1 is the resource with id 1.
    screen->toggleExpansionAtIndexPath(tablePath(1));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_TRUE(screen->isExpandedAtIndexPath(tablePath(1)));
    // The action row goes in at 2, right below the row it belongs to, and pushes the second
    // resource down to 3.
    EXPECT_EQ(rowTexts(table), (std::vector<std::string>{"Leading", "row 1", "action", "row 2"}));
    auto* action = dynamic_cast<OFListTestActionCell*>(table->cellForRowAtIndexPath(tablePath(2)));
    ASSERT_NE(action, nullptr);
    stage.driver.tap(action->button);
    ASSERT_EQ(screen->actions.size(), 1u);
    EXPECT_EQ(screen->actions[0].first, 7);
    // The path reported is that of the action row itself, 2, and not that of the opened row 1
    // above it. A handler that wants the resource has to allow for this.
    EXPECT_EQ(screen->actions[0].second->row(), 2);

    // The opened row keeps its path, since the action row lies below it, so the same path closes
    // it again.
    screen->toggleExpansionAtIndexPath(tablePath(1));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_THROW(screen->toggleExpansionAtIndexPath(tablePath(0)), NSException) << "a leading row does not open";
}

TEST(TableController, StaticListsMakeNoRequestAndPassNilOnTap) {
    NSAutoreleasePool pool;
    StaticTestScreen* screen = NSCreate<StaticTestScreen>();
    Stage stage(screen);
    // The index action is never called, as the rows are built on the spot; so no loading overlay
    // appears either.
    EXPECT_EQ(screen->indexCalls, 0);
    EXPECT_EQ(stage.nav->loadingController(), nullptr);
    UITableView* table = screen->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    stage.driver.tap(table->cellForRowAtIndexPath(tablePath(1)));
    ASSERT_EQ(screen->clicked.size(), 1u);
    // A fixed cell has no resource behind it, so the path is all that tells the handler which row
    // was tapped.
    EXPECT_EQ(screen->clicked[0].get(), nullptr);
    EXPECT_EQ(screen->paths[0]->row(), 1);
}

// A finger that starts on a row and drags scrolls the list (the row is let
// go of once the drag begins); a finger that lifts where it landed still
// taps the row. Held as a player holds the phone, the dashboard turned.
TEST(TableController, ADragStartingOnARowScrollsTheListAndATapStillReachesTheRow) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = newScreen();
    Stage stage(screen, true);
    std::vector<std::string> ids;
    // Sixty rows are far more than the screen holds, so there is room to scroll. Row n holds the
    // id n + 1, which the last check relies on.
    for (int i = 1; i <= 60; ++i) ids.push_back(std::to_string(i));
    stage.answer(screen->requests[0], series(ids));
    UITableView* table = screen->tableView();
    ASSERT_EQ(table->contentOffset().y, 0);
    // Up the screen by 150 points from a row (the driver's points run down).
    stage.driver.drag(CGPointMake(240, 250), CGPointMake(240, 100), 0.5, 10);
    // Leaves the list time to glide to a stop after the finger lifts, so the offset is settled
    // before a row is picked by it.
    stage.driver.advance(4.0);
    ASSERT_FALSE(table->isDecelerating()) << "the list came to rest";
    EXPECT_GT(table->contentOffset().y, 100) << "the list follows the finger";
    EXPECT_TRUE(screen->clicked.empty()) << "a drag is no tap";
    // The touch began on a row, so this checks that the row was not left selected when the drag
    // took over.
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);

    // The point is in content coordinates, so the offset is added: it lies 100 points below the
    // top edge of what shows, on a row that can be tapped.
    NSIndexPath* shown = table->indexPathForRowAtPoint(CGPointMake(20, table->contentOffset().y + 100));
    ASSERT_NE(shown, nullptr);
    stage.driver.tap(table->cellForRowAtIndexPath(shown));
    ASSERT_EQ(screen->clicked.size(), 1u);
    EXPECT_EQ(static_cast<OFResource*>(screen->clicked[0].get())->resourceId(), std::to_string(shown->row() + 1));
}

TEST(TableController, AReplyAfterTheScreenWasPoppedReachesNothing) {
    NSAutoreleasePool pool;
    auto* root = NSCreate<OFViewController>();
    Stage stage(root);
    // Both are declared outside the inner block, because the list and its request have to outlive
    // the pop and the inner pool.
    Ref<ListTestScreen> screen;
    ListRequest request;
    {
        // Objects autoreleased while the list is made, shown and popped are let go when this pool
        // ends. Otherwise they could still hold the list and spoil the retain count checked at the
        // end.
        NSAutoreleasePool inner;
        screen = newScreen();
        stage.nav->pushViewController(screen, false);
        stage.driver.settle(1);
        ASSERT_EQ(screen->requests.size(), 1u);
        // The request is copied out and then cleared from the list, so the test alone keeps its
        // invocations, as a pending call to a server would.
        request = screen->requests[0];
        screen->requests.clear();
        stage.nav->popViewControllerAnimated(false);
        stage.driver.settle(1);
    }
    // The answer comes after the pop, while the list object itself still exists, so the check
    // shows that the list was left out and not merely destroyed.
    stage.answer(request, series({"1"}));
    EXPECT_EQ(screen->sections(), nullptr) << "the popped list took no data";
    // Nor does the request keep the list alive.
    EXPECT_EQ(screen->retainCount(), 1u);
}

TEST(TableController, AScreenWithoutItsRequiredAnswersAsserts) {
    NSAutoreleasePool pool;
    // The base class itself, with none of the answers that a screen has to supply.
    auto* bare = NSCreate<OFTableControllerHelper>();
    try {
        // Expected to throw. Should it return, the next line fails the test.
        bare->getNoDataFoundMessage();
        FAIL() << "no assertion";
    } catch (const NSException& e) {
        // The message names both the class and the method, so whoever writes a new screen can see
        // which override is lacking.
        EXPECT_EQ(e.reason(), "Controller 'OFTableControllerHelper' forgot to override 'getNoDataFoundMessage'");
    }
    // Section 3 is asked for in a list that has loaded nothing; the lookup gives null, so callers
    // have to check for it.
    EXPECT_EQ(bare->getSectionForIndexPath(tablePath(0, 3)), nullptr) << "no sections: nil, no assertion";
}
