// Paged and streaming lists: the load-more cell's counts page by page, taps
// while loading, a failed page, server sections, the header resource,
// incremental answers that repeat what shows, and streaming offsets.
#include <gtest/gtest.h>

#include "ListTestScreens.h"
#include "OFDeadEndErrorController.h"
#include "OFTableSequenceControllerLoadMoreCell.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITableView.h"

using namespace listtest;

namespace {

// Lists in these tests mostly hold one section, so the section defaults to 0 and a test names just
// the row.
NSIndexPath* sequencePath(long row, long section = 0) { return NSIndexPath::indexPathForRow(row, section); }

// The two lines of the load-more cell, or marker texts when the cell or a label isn't there.
struct LoadMoreTexts {
    std::string main, detail;
};

// Reads the load-more cell from the last row of section 0. A table gives out cells just for rows
// on screen, so the row is scrolled to and laid out first. If another kind of cell sits there, or
// a label is missing, marker text comes back and the comparison fails readably instead of
// following a null pointer. The list stays scrolled to its end afterwards, which the taps on that
// row rely on.
LoadMoreTexts loadMoreTexts(ListTestScreen* screen) {
    UITableView* table = screen->tableView();
    long last = table->numberOfRowsInSection(0) - 1;
    table->scrollToRowAtIndexPath(sequencePath(last), UITableViewScrollPositionBottom, false);
    table->layoutIfNeeded();
    auto* cell = dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(table->cellForRowAtIndexPath(sequencePath(last)));
    if (!cell) return {"<no load-more cell>", ""};
    auto* main = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(2));
    auto* detail = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(3));
    return {main ? main->text() : "?", detail ? detail->text() : "?"};
}

OFTableSectionDescription* section(const std::string& title, OFPaginatedSeries* page) {
    return OFTableSectionDescription::sectionWithTitle(title, page);
}

}  // namespace

TEST(SequenceController, TheLoadMoreCellCountsPageByPageUntilTheEnd) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    Stage stage(screen);
    // Ids 1 to 25, with a header saying page 1 of 3, 25 per page and 60 in all. The load-more cell
    // takes one row more, hence 26.
    stage.answer(screen->requests[0], page(1, 25, 1, 25, 3, 60));
    UITableView* table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 26);
    LoadMoreTexts t = loadMoreTexts(screen);
    EXPECT_EQ(t.main, "Load 25 More");
    EXPECT_EQ(t.detail, "Showing 25 of 60");

    // The cell can be tapped because loadMoreTexts has just scrolled it into view.
    stage.driver.tap(table->cellForRowAtIndexPath(sequencePath(25)));
    ASSERT_EQ(screen->count("page"), 1u);
    EXPECT_EQ(screen->requests.back().number, 2u);
    EXPECT_TRUE(screen->isLoadingNextPage());
    // Looked up again rather than kept from before the tap, since the table may show another cell
    // in that row by now.
    auto* loading = dynamic_cast<OFTableSequenceControllerLoadMoreCell*>(table->cellForRowAtIndexPath(sequencePath(25)));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(static_cast<UILabel*>(loading->contentView()->viewWithTag(2))->text(), "Loading");
    EXPECT_TRUE(static_cast<UIActivityIndicatorView*>(loading->contentView()->viewWithTag(1))->isAnimating());
    // A second tap while the page loads asks nothing more.
    screen->onTrailingCellWasClickedForSection(static_cast<OFTableSectionDescription*>(screen->sections()->lastObject()));
    EXPECT_EQ(screen->count("page"), 1u);

    // Ids 26 to 50 arrive: 50 rows and the load-more cell make 51. Of the 60 objects 10 are left,
    // fewer than a page of 25, so the cell offers 10.
    stage.answer(screen->requests.back(), page(26, 25, 2, 25, 3, 60));
    EXPECT_EQ(table->numberOfRowsInSection(0), 51);
    t = loadMoreTexts(screen);
    EXPECT_EQ(t.main, "Load 10 More");
    EXPECT_EQ(t.detail, "Showing 50 of 60");

    screen->onTrailingCellWasClickedForSection(static_cast<OFTableSectionDescription*>(screen->sections()->lastObject()));
    ASSERT_EQ(screen->count("page"), 2u);
    EXPECT_EQ(screen->requests.back().number, 3u);
    // The last page is short, with ids 51 to 60. The load-more cell stays as row 60 even with
    // nothing left, so the count is 61 and not 60.
    stage.answer(screen->requests.back(), page(51, 10, 3, 25, 3, 60));
    EXPECT_EQ(table->numberOfRowsInSection(0), 61);
    t = loadMoreTexts(screen);
    EXPECT_EQ(t.main, "No More To Load");
    EXPECT_EQ(t.detail, "Showing 60 of 60");
    stage.driver.tap(table->cellForRowAtIndexPath(sequencePath(60)));
    EXPECT_EQ(screen->count("page"), 2u) << "the end of the list asks nothing";
}

// The counts in the load-more cell come from the page header and not from the rows: each case
// sends the same five rows under a header that doesn't fit them.
TEST(SequenceController, HeadersThatDisagreeWithTheRowsNeverCountBelowZero) {
    NSAutoreleasePool pool;
    struct Case {
        int currentPage, perPage, totalPages, totalObjects;
        const char* main;
        const char* detail;
    };
    // With 0 per page, page 1 counts as 0 shown and 0 to load. Page 2 of 25 would make 50 shown,
    // but the total of 10 caps it, so none are left. A total of -5 reads as 0, while the main line
    // still offers a full page of 25.
    for (Case c : {Case{1, 0, 3, 60, "Load 0 More", "Showing 0 of 60"}, Case{2, 25, 3, 10, "Load 0 More", "Showing 10 of 10"},
                   Case{1, 25, 4, -5, "Load 25 More", "Showing 0 of 0"}}) {
        ListTestScreen* screen = NSCreate<ListTestScreen>();
        Stage stage(screen);
        stage.answer(screen->requests[0], page(1, 5, c.currentPage, c.perPage, c.totalPages, c.totalObjects));
        LoadMoreTexts t = loadMoreTexts(screen);
        EXPECT_EQ(t.main, c.main) << c.perPage << "/" << c.totalObjects;
        EXPECT_EQ(t.detail, c.detail) << c.perPage << "/" << c.totalObjects;
    }
}

TEST(SequenceController, AFailedPageAlertsAndKeepsTheRows) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    Stage stage(screen);
    stage.answer(screen->requests[0], page(1, 25, 1, 25, 3, 60));
    // Asks for the next page directly, without a tap on the cell; the request is recorded as kind
    // "page" all the same.
    screen->doLoadMore(nullptr, nullptr);
    ASSERT_EQ(screen->count("page"), 1u);
    stage.fail(screen->requests.back());
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "VuzoVedev was unable to load more items. Please try again");
    EXPECT_TRUE(stage.driver.answerAlert("Ok"));
    // The loading state has to end with the failure too, because a tap during loading asks nothing
    // and the page could then not be tried again.
    EXPECT_FALSE(screen->isLoadingNextPage());
    // The 25 rows of page 1 and the load-more cell, which goes back to offering the page that
    // failed.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 26);
    EXPECT_EQ(loadMoreTexts(screen).main, "Load 25 More");
}

TEST(SequenceController, ServerSectionsAllEmptyShowTheEmptyScreen) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    Stage stage(screen);
    // This reply holds section descriptions instead of resources, so the server and not the list
    // decides the sections. Both hold no rows.
    OFPaginatedSeries* reply = OFPaginatedSeries::paginatedSeries();
    reply->addObject(section("Friends", series({})));
    reply->addObject(section("Others", series({})));
    stage.answer(screen->requests[0], reply);
    UIView* footer = screen->tableView()->tableFooterView();
    ASSERT_NE(footer, nullptr);
    // The message screen is reached through the footer view's controller; its text is what the
    // screen's getNoDataFoundMessage returns.
    auto* empty = dynamic_cast<OFDeadEndErrorController*>(footer->viewController());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageView()->text(), "Nothing here yet");

    // With a leading cell an empty section stays.
    screen->leading = "ListTestLead";
    // The leading cell's name is set before the reload, so the sections of the next answer are
    // built with it.
    screen->reloadDataFromServer();
    OFPaginatedSeries* again = OFPaginatedSeries::paginatedSeries();
    again->addObject(section("Friends", series({})));
    stage.answer(screen->requests.back(), again);
    // The leading row counts as something to show, so the empty screen from the first answer has
    // to go.
    EXPECT_EQ(screen->tableView()->tableFooterView(), nullptr);
    EXPECT_EQ(rowTexts(screen->tableView()), std::vector<std::string>{"Leading"});
}

TEST(SequenceController, TheHeaderResourceOfPageOneNeverShowsAsARow) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    screen->headerResourceUsed = true;
    Stage stage(screen);
    // Ids 1 to 3, page 1 of 2, six objects in all. Id 1 is handed to onHeaderResourceDownloaded
    // and leaves the rows, yet the load-more cell still counts it as shown: 6 - 3 = 3 more.
    stage.answer(screen->requests[0], page(1, 3, 1, 3, 2, 6));
    ASSERT_NE(screen->headerResource, nullptr);
    EXPECT_EQ(static_cast<OFResource*>(screen->headerResource.get())->resourceId(), "1");
    EXPECT_EQ(rowTexts(screen->tableView()), (std::vector<std::string>{"row 2", "row 3", "Load 3 More"}));
    // Cleared, so that a second hand-over by page 2 would be noticed below.
    screen->headerResource = nullptr;
    screen->doLoadMore(nullptr, nullptr);
    stage.answer(screen->requests.back(), page(4, 3, 2, 3, 2, 6));
    EXPECT_EQ(screen->headerResource, nullptr) << "later pages give up nothing";
    // Rows 2 and 3 from page 1, all three of page 2, and the load-more cell.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 6);
}

TEST(SequenceController, AnIncrementalAnswerStartingWithAShownRowAddsNothing) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    // Without paging there is no load-more row, so the row texts below are the resources alone.
    screen->paginate = false;
    screen->notification = "ListTestPolled";
    Stage stage(screen);
    stage.answer(screen->requests[0], series({"9", "8", "7"}));
    // Hands the list an incremental answer directly, without a request. It starts with 9, which
    // already shows, so the answer is dropped whole: 10 doesn't appear either, though it is new.
    screen->_onDataLoadedWrapper(series({"9", "10"}), true);
    stage.driver.runReady();
    EXPECT_EQ(rowTexts(screen->tableView()), (std::vector<std::string>{"row 9", "row 8", "row 7"}));
}

TEST(SequenceController, AStreamingListAsksByTheFirstVisibleRow) {
    NSAutoreleasePool pool;
    ListTestScreen* screen = NSCreate<ListTestScreen>();
    screen->streaming = true;
    Stage stage(screen);
    // Twenty resources arrive, but the header says 200 in all. A streaming list makes a row for
    // each of the 200 at once, with no load-more cell.
    OFPaginatedSeries* first = page(1, 20, 1, 20, 10, 200);
    stage.answer(screen->requests[0], first);
    UITableView* table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 200);
    // Lets the requests set off by the first display go out, then drops them, so each case below
    // counts its own alone.
    stage.driver.settle(1);
    screen->requests.clear();

    struct Case {
        long firstVisible;
        unsigned offset;
    };
    // The offset lies five rows above the first visible one: 40 - 5 = 35 and 6 - 5 = 1. Row 5
    // gives 0, the start of the list.
    for (Case c : {Case{5, 0}, Case{6, 1}, Case{40, 35}}) {
        table->scrollToRowAtIndexPath(sequencePath(c.firstVisible), UITableViewScrollPositionTop, false);
        table->layoutIfNeeded();
        // Makes sure the scroll really put the wanted row on top, since the expected offset is
        // worked out from it.
        ASSERT_EQ(table->indexPathsForVisibleRows().front()->row(), c.firstVisible);
        // Two rows come up in quick succession, yet one request is expected. Its offset follows
        // the first visible row and not the row passed in here.
        screen->tableViewWillDisplayCell(table, nullptr, sequencePath(c.firstVisible));
        screen->tableViewWillDisplayCell(table, nullptr, sequencePath(c.firstVisible + 1));
        // The request waits for a short countdown after a row is displayed; this lets it run out.
        stage.driver.advance(0.2);
        ASSERT_EQ(screen->count("offset"), 1u) << "row " << c.firstVisible;
        EXPECT_EQ(screen->requests.back().number, c.offset) << "row " << c.firstVisible;
        screen->requests.clear();
    }
}

TEST(SequenceController, APoppedStreamingListSendsNoPendingRequest) {
    NSAutoreleasePool pool;
    // A plain controller is the root, so that the list lies above it and can be popped.
    Stage stage(NSCreate<OFViewController>());
    // The Ref keeps the list alive after the pop, so its requests can still be read at the end.
    Ref<ListTestScreen> screen = NSCreate<ListTestScreen>();
    screen->streaming = true;
    stage.nav->pushViewController(screen, false);
    stage.driver.settle(1);
    stage.answer(screen->requests[0], page(1, 20, 1, 20, 10, 200));
    screen->requests.clear();
    // Starts the countdown to a request; the pop follows before any time has passed.
    screen->tableViewWillDisplayCell(screen->tableView(), nullptr, sequencePath(3));
    stage.nav->popViewControllerAnimated(false);
    // Longer than the 0.2 seconds that are enough for a request in the test above, so a countdown
    // still running would show up.
    stage.driver.advance(0.5);
    EXPECT_EQ(screen->count("offset"), 0u) << "the countdown ended with the list";
}
